// Attribute value conversion chosen by the datatype code of an SDId: the
// table of built-in converters by code, then the one conversion that both
// directions run.
#include "context/dispatch.h"

#include <cstddef>
#include <cstdint>

#include "context/context.h"
#include "datatypes/converters.h"
#include "registry/callback_marks.h"
#include "tavsd/tavsd.h"

namespace tavsd {
namespace {

constexpr size_t SDConverterTableSize = 62;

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

// The first code past the table; it and every higher code convert nothing.
constexpr uint32_t SDFirstCodeWithoutConverter = 61;
constexpr uint32_t SDSchemaCode58 = 58;
constexpr uint32_t SDSchemaCode59 = 59;

// Codes 58 and 59 go to the schema's own callback of that code (the id's
// namespace index masked out), the others to the built-in converter of the
// code. `arguments` are the direction's own: (text, value) or (value, out).
template <class SchemaConverter, class BuiltinConverter, class... Arguments>
SDResult SDConvert(const SDContext* context, SDId id, SchemaConverter SDSchemaInfo::*schema58,
                   SchemaConverter SDSchemaInfo::*schema59, BuiltinConverter SDConverterPair::*builtin,
                   Arguments... arguments) {
    const uint32_t code = SD_ID_DATATYPE(id);
    if (code == SDSchemaCode58 || code == SDSchemaCode59) {
        const SDSchemaRecord* record = SDContextRecord(context, SD_ID_NAMESPACE(id));
        if (record == nullptr) return SDERR_NOTFOUND;
        const SchemaConverter convert = record->info.*(code == SDSchemaCode58 ? schema58 : schema59);
        if (convert == nullptr) return SDERR_NOTFOUND;
        return SDCallSchema(record, [&] { return convert(SD_ID_MASKED(id), arguments...); });
    }
    if (code >= SDFirstCodeWithoutConverter) return SD_OK;
    const BuiltinConverter convert = SDConvertersByCode[code].*builtin;
    return convert == nullptr ? SD_OK : convert(arguments...);
}

}  // namespace

SDResult SDConvertFromString(const SDContext* context, SDId id, const SDChar* text, void* value) {
    return SDConvert(context, id, &SDSchemaInfo::attributeFromString58, &SDSchemaInfo::attributeFromString59,
                     &SDConverterPair::fromString, text, value);
}

SDResult SDConvertToString(const SDContext* context, SDId id, const void* value, SDStringRef* out) {
    return SDConvert(context, id, &SDSchemaInfo::attributeToString58, &SDSchemaInfo::attributeToString59,
                     &SDConverterPair::toString, value, out);
}

}  // namespace tavsd
