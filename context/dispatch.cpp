// Attribute value conversion chosen by the datatype code of an SDId.
#include "context/dispatch.h"

#include "context/context.h"
#include "registry/callback_marks.h"
#include "tavsd/tavsd.h"

namespace tavsd {
namespace {

struct SDConverterPair {
    SDFromStringConverter fromString;
    SDToStringConverter toString;
};

constexpr SDConverterPair SDNone = {nullptr, nullptr};
constexpr SDConverterPair SDNotImplemented = {SDParseNotImplemented, SDFormatNotImplemented};
constexpr SDConverterPair SDText = {SDParseText, SDFormatText};

// Indexed by datatype code.
constexpr SDConverterPair SDConvertersByCode[SDConverterTableSize] = {
    SDNone, SDNone, SDNone, SDNone, SDNone, SDNone, SDNone,  // 0-6
    SDNone, SDNone, SDNone, SDNone, SDNone, SDNone, SDNone,  // 7-13
    {SDParseDuration, SDFormatDuration},                     // 14 duration
    {SDParseDateTime, SDFormatDateTime},                     // 15 dateTime
    {SDParseTime, SDFormatTime},                             // 16 time
    {SDParseDate, SDFormatDate},                             // 17 date
    SDNotImplemented,                                        // 18
    SDNotImplemented,                                        // 19
    SDNotImplemented,                                        // 20
    SDNotImplemented,                                        // 21
    SDNotImplemented,                                        // 22
    {SDParseBoolean, SDFormatBoolean},                       // 23 boolean
    SDNotImplemented,                                        // 24
    {SDParseHexBinary, SDFormatHexBinary},                   // 25 hexBinary
    {SDParseFloat, SDFormatFloat},                           // 26 float
    {SDParseDouble, SDFormatDouble},                         // 27 double
    SDText,                                                  // 28
    SDText,                                                  // 29
    SDText,                                                  // 30
    SDText,                                                  // 31
    SDText,                                                  // 32
    SDText,                                                  // 33
    SDNotImplemented,                                        // 34
    SDText,                                                  // 35
    SDText,                                                  // 36
    SDText,                                                  // 37
    SDNotImplemented,                                        // 38
    SDNotImplemented,                                        // 39
    {SDParseInt32, SDFormatInt32},                           // 40 integer
    SDNotImplemented,                                        // 41
    {SDParseInt32, SDFormatInt32},                           // 42 long
    {SDParseUInt64, SDFormatUInt64},                         // 43 nonNegativeInteger
    SDNotImplemented,                                        // 44
    {SDParseInt32, SDFormatInt32},                           // 45 int
    {SDParseInt16, SDFormatInt16},                           // 46 short
    {SDParseInt8, SDFormatInt8},                             // 47 byte
    {SDParseUInt64, SDFormatUInt64},                         // 48 positiveInteger
    {SDParseUInt32, SDFormatUInt32},                         // 49 unsignedInt
    {SDParseUInt32, SDFormatUInt32},                         // 50 unsignedLong
    {SDParseUInt8, SDFormatUInt8},                           // 51 unsignedByte
    {SDParseUInt16, SDFormatUInt16},                         // 52 unsignedShort
    SDText,                                                  // 53
    SDNotImplemented,                                        // 54
    {SDParseNotImplemented, SDFormatId},                     // 55 ID
    {SDParseNotImplemented, SDFormatIdRef},                  // 56 IDREF
    SDNotImplemented,                                        // 57
    SDNone,                                                  // 58 the schema converts
    SDNone,                                                  // 59 the schema converts
    SDNone,                                                  // 60
    SDNone,                                                  // 61
};

template <class Converter>
constexpr std::array<Converter, SDConverterTableSize> SDColumn(Converter SDConverterPair::*direction) {
    std::array<Converter, SDConverterTableSize> column{};
    for (size_t code = 0; code < SDConverterTableSize; ++code) column[code] = SDConvertersByCode[code].*direction;
    return column;
}

// The first code past the tables; it and every higher code convert nothing.
constexpr uint32_t SDFirstCodeWithoutConverter = 61;
constexpr uint32_t SDSchemaCode58 = 58;
constexpr uint32_t SDSchemaCode59 = 59;

}  // namespace

constinit const std::array<SDFromStringConverter, SDConverterTableSize> SDFromStringConverters =
    SDColumn(&SDConverterPair::fromString);
constinit const std::array<SDToStringConverter, SDConverterTableSize> SDToStringConverters =
    SDColumn(&SDConverterPair::toString);

namespace {

SDResult SDConvertFromString(const SDContext* context, SDId id, const SDChar* text, void* value) {
    const uint32_t code = SD_ID_DATATYPE(id);
    if (code == SDSchemaCode58 || code == SDSchemaCode59) {
        const SDSchemaRecord* record = SDContextRecord(context, SD_ID_NAMESPACE(id));
        if (record == nullptr) return SDERR_NOTFOUND;
        const SDAttributeFromStringFn convert =
            code == SDSchemaCode58 ? record->info.attributeFromString58 : record->info.attributeFromString59;
        if (convert == nullptr) return SDERR_NOTFOUND;
        return SDCallSchema(record, [&] { return convert(SD_ID_MASKED(id), text, value); });
    }
    if (code >= SDFirstCodeWithoutConverter) return SD_OK;
    const SDFromStringConverter convert = SDFromStringConverters[code];
    return convert == nullptr ? SD_OK : convert(text, value);
}

SDResult SDConvertToString(const SDContext* context, SDId id, const void* value, SDStringRef* out) {
    const uint32_t code = SD_ID_DATATYPE(id);
    if (code == SDSchemaCode58 || code == SDSchemaCode59) {
        const SDSchemaRecord* record = SDContextRecord(context, SD_ID_NAMESPACE(id));
        if (record == nullptr) return SDERR_NOTFOUND;
        const SDAttributeToStringFn convert =
            code == SDSchemaCode58 ? record->info.attributeToString58 : record->info.attributeToString59;
        if (convert == nullptr) return SDERR_NOTFOUND;
        return SDCallSchema(record, [&] { return convert(SD_ID_MASKED(id), value, out); });
    }
    if (code >= SDFirstCodeWithoutConverter) return SD_OK;
    const SDToStringConverter convert = SDToStringConverters[code];
    return convert == nullptr ? SD_OK : convert(value, out);
}

}  // namespace
}  // namespace tavsd

extern "C" {

SDAPI SDResult SDAttributeFromString(SDContext* context, SDId id, const SDChar* text, void* value) {
    return tavsd::SDConvertFromString(context, id, text, value);
}

SDAPI SDResult SDAttributeToString(SDContext* context, SDId id, const void* value, SDStringRef* out) {
    return tavsd::SDConvertToString(context, id, value, out);
}

}  // extern "C"
