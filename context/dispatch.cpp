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

// Covers codes 0 to 61. Initializers are positional, so a row added or dropped in the middle
// shifts the converters of every later code. A surplus row fails to compile, while a missing one
// leaves the tail as null pairs without a diagnostic.
constexpr size_t kConverterTableSize = 62;

// One row of the table, with both directions of a code side by side. convertAttribute receives a
// pointer to one of these two members, so a single body serves both directions. The member order
// matters, because the rows are brace-initialized by position.
struct ConverterPair {
    FromStringConverter fromString;
    ToStringConverter toString;
};

// Null members make convertAttribute answer SD_OK without a call, leaving the caller's output as
// it was.
constexpr ConverterPair kNone = {nullptr, nullptr};
// Unlike kNone, these are real functions: they are called, and their result goes back to the
// caller. Codes 55 and 56 use only the parsing half and have a formatter of their own.
constexpr ConverterPair kNotImplemented = {parseNotImplemented, formatNotImplemented};
constexpr ConverterPair kText = {parseText, formatText};

// Indexed by datatype code.
constexpr ConverterPair kConvertersByCode[kConverterTableSize] = {
    kNone, kNone, kNone, kNone, kNone, kNone, kNone,  // 0-6
    kNone, kNone, kNone, kNone, kNone, kNone, kNone,  // 7-13
    {parseDuration, formatDuration},                     // 14 duration
    {parseDateTime, formatDateTime},                     // 15 dateTime
    {parseTime, formatTime},                             // 16 time
    {parseDate, formatDate},                             // 17 date
    kNotImplemented,                                        // 18
    kNotImplemented,                                        // 19
    kNotImplemented,                                        // 20
    kNotImplemented,                                        // 21
    kNotImplemented,                                        // 22
    {parseBoolean, formatBoolean},                       // 23 boolean
    kNotImplemented,                                        // 24
    {parseHexBinary, formatHexBinary},                   // 25 hexBinary
    {parseFloat, formatFloat},                           // 26 float
    {parseDouble, formatDouble},                         // 27 double
    kText,                                                  // 28
    kText,                                                  // 29
    kText,                                                  // 30
    kText,                                                  // 31
    kText,                                                  // 32
    kText,                                                  // 33
    kNotImplemented,                                        // 34
    kText,                                                  // 35
    kText,                                                  // 36
    kText,                                                  // 37
    kNotImplemented,                                        // 38
    kNotImplemented,                                        // 39
    {parseInt32, formatInt32},                           // 40 integer
    kNotImplemented,                                        // 41
    {parseInt32, formatInt32},                           // 42 long
    {parseUInt64, formatUInt64},                         // 43 nonNegativeInteger
    kNotImplemented,                                        // 44
    {parseInt32, formatInt32},                           // 45 int
    {parseInt16, formatInt16},                           // 46 short
    {parseInt8, formatInt8},                             // 47 byte
    {parseUInt64, formatUInt64},                         // 48 positiveInteger
    {parseUInt32, formatUInt32},                         // 49 unsignedInt
    {parseUInt32, formatUInt32},                         // 50 unsignedLong
    {parseUInt8, formatUInt8},                           // 51 unsignedByte
    {parseUInt16, formatUInt16},                         // 52 unsignedShort
    kText,                                                  // 53
    kNotImplemented,                                        // 54
    {parseNotImplemented, formatId},                     // 55 ID
    {parseNotImplemented, formatIdRef},                  // 56 IDREF
    kNotImplemented,                                        // 57
    kNone,                                                  // 58 the schema converts
    kNone,                                                  // 59 the schema converts
    kNone,                                                  // 60
    kNone,                                                  // 61
};

// The first code past the table; it and every higher code convert nothing.
constexpr uint32_t kFirstCodeWithoutConverter = 61;
// These two codes must be tested before the table is read: their rows are kNone, so a lookup would
// answer SD_OK without asking the schema.
constexpr uint32_t kSchemaCode58 = 58;
constexpr uint32_t kSchemaCode59 = 59;

// Codes 58 and 59 go to the schema's own callback of that code (the id's
// namespace index masked out), the others to the built-in converter of the
// code. `arguments` are the direction's own: (text, value) or (value, out).
template <class SchemaConverter, class BuiltinConverter, class... Arguments>
SDResult convertAttribute(const SDContext* context, SDId id, SchemaConverter SDSchemaInfo::*schema58,
                   SchemaConverter SDSchemaInfo::*schema59, BuiltinConverter ConverterPair::*builtin,
                   Arguments... arguments) {
    const uint32_t code = SD_ID_DATATYPE(id);
    if (code == kSchemaCode58 || code == kSchemaCode59) {
        // Only this branch uses the context and the namespace index. For other codes the index in
        // the id has no effect on the result.
        const SchemaRecord* record = contextRecord(context, SD_ID_NAMESPACE(id));
        if (record == nullptr) return SDERR_NOTFOUND;
        // The code picks the member and the caller picked the direction: code 59 coming from
        // convertToString reads attributeToString59.
        const SchemaConverter convert = record->info.*(code == kSchemaCode58 ? schema58 : schema59);
        // A missing schema callback is an error, whereas a missing built-in converter further down
        // counts as success.
        if (convert == nullptr) return SDERR_NOTFOUND;
        return callSchema(record, [&] { return convert(SD_ID_MASKED(id), arguments...); });
    }
    // Keeps the index below inside the table, since code is unsigned and needs no lower check.
    // Code 60 passes and finds a null pair, code 61 returns here; both answer SD_OK.
    if (code >= kFirstCodeWithoutConverter) return SD_OK;
    const BuiltinConverter convert = kConvertersByCode[code].*builtin;
    return convert == nullptr ? SD_OK : convert(arguments...);
}

}  // namespace

// SD_OK does not prove that value was written, as codes with a null converter also return it.
SDResult convertFromString(const SDContext* context, SDId id, const SDChar* text, void* value) {
    return convertAttribute(context, id, &SDSchemaInfo::attributeFromString58, &SDSchemaInfo::attributeFromString59,
                     &ConverterPair::fromString, text, value);
}

// What value and out must hold depends on the code. For 23, value points to a uint32_t and out is
// simply overwritten with library text. For the kText codes, value points to a pointer to an
// SDHostText. For 25, out must arrive with a buffer and a length of at least 9; the number 256
// needs 9 bits, hence 2 bytes, and returns length 4.
SDResult convertToString(const SDContext* context, SDId id, const void* value, SDStringRef* out) {
    return convertAttribute(context, id, &SDSchemaInfo::attributeToString58, &SDSchemaInfo::attributeToString59,
                     &ConverterPair::toString, value, out);
}

}  // namespace tavsd
