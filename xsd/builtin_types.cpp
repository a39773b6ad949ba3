/*
 * Finds the table row of an XML Schema built-in type by its local name, and the library's
 * converters by datatype code. A caller goes from name to row with findBuiltinType, then hands the
 * row's code to libraryParser or libraryFormatter, so the code is what joins the two tables. Small
 * adapters give every exported converter the same void-pointer signature, which lets one array
 * hold them. Both tables are compile-time constants: nothing has to be set up first, and threads
 * can read them without a lock.
 */
#include "builtin_types.h"

#include <array>

#include "tavsd/tavsd.h"

namespace tavsd::xsd {

namespace {

using W = WhiteSpace;
using K = ValueKind;
using L = Lexical;
using S = Sign;

// The one place where XML Schema type names meet datatype codes. A type the
// library converts keeps the library's code; one it does not (its parser is
// the not-implemented one) gets kCodeChecked and a lexical check of our own.
constexpr BuiltinType kBuiltins[] = {
    {"anySimpleType", SD_TYPE_STRING, true, W::Preserve, K::Text, L::Any, S::Any, ListOf::None},
    {"anyAtomicType", SD_TYPE_STRING, true, W::Preserve, K::Text, L::Any, S::Any, ListOf::None},
    {"string", SD_TYPE_STRING, true, W::Preserve, K::Text, L::Any, S::Any, ListOf::None},
    {"normalizedString", SD_TYPE_NORMALIZEDSTRING, true, W::Replace, K::Text, L::Any, S::Any, ListOf::None},
    {"token", SD_TYPE_TOKEN, true, W::Collapse, K::Text, L::Token, S::Any, ListOf::None},
    {"language", SD_TYPE_SCHEMA59, false, W::Collapse, K::Text, L::Language, S::Any, ListOf::None},
    {"Name", SD_TYPE_NAME, true, W::Collapse, K::Text, L::Name, S::Any, ListOf::None},
    {"NCName", SD_TYPE_NCNAME, true, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"NMTOKEN", SD_TYPE_NMTOKEN, true, W::Collapse, K::Text, L::Nmtoken, S::Any, ListOf::None},
    {"NMTOKENS", SD_TYPE_SCHEMA59, false, W::Collapse, K::Text, L::Nmtoken, S::Any, ListOf::Nmtoken},
    {"ENTITY", SD_TYPE_ENTITY, true, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"ENTITIES", SD_TYPE_SCHEMA59, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::Ncname},
    {"ID", SD_TYPE_ID, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"IDREF", SD_TYPE_IDREF, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"IDREFS", SD_TYPE_SCHEMA59, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::Ncname},
    {"anyURI", SD_TYPE_ANYURI, true, W::Collapse, K::Text, L::Any, S::Any, ListOf::None},
    {"QName", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::QName, S::Any, ListOf::None},
    {"NOTATION", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::QName, S::Any, ListOf::None},
    {"boolean", SD_TYPE_BOOLEAN, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"hexBinary", SD_TYPE_HEXBINARY, true, W::Collapse, K::Binary, L::Library, S::Any, ListOf::None},
    {"base64Binary", 59, false, W::Collapse, K::Binary, L::Base64, S::Any, ListOf::None},
    {"float", SD_TYPE_FLOAT, true, W::Collapse, K::Real, L::Library, S::Any, ListOf::None},
    {"double", SD_TYPE_DOUBLE, true, W::Collapse, K::Real, L::Library, S::Any, ListOf::None},
    {"decimal", SD_TYPE_SCHEMA59, false, W::Collapse, K::Decimal, L::Decimal, S::Any, ListOf::None},
    {"integer", SD_TYPE_INTEGER, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"nonPositiveInteger", SD_TYPE_SCHEMA59, false, W::Collapse, K::Decimal, L::Integer, S::NonPositive, ListOf::None},
    {"long", SD_TYPE_LONG, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"nonNegativeInteger", SD_TYPE_NONNEGATIVEINTEGER, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"negativeInteger", SD_TYPE_SCHEMA59, false, W::Collapse, K::Decimal, L::Integer, S::Negative, ListOf::None},
    {"int", SD_TYPE_INT, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"short", SD_TYPE_SHORT, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"byte", SD_TYPE_BYTE, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"positiveInteger", SD_TYPE_POSITIVEINTEGER, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedInt", SD_TYPE_UNSIGNEDINT, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedLong", SD_TYPE_UNSIGNEDLONG, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedByte", SD_TYPE_UNSIGNEDBYTE, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedShort", SD_TYPE_UNSIGNEDSHORT, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"duration", SD_TYPE_DURATION, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"dayTimeDuration", SD_TYPE_DURATION, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"yearMonthDuration", SD_TYPE_DURATION, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"dateTime", SD_TYPE_DATETIME, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"dateTimeStamp", SD_TYPE_DATETIME, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"time", SD_TYPE_TIME, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"date", SD_TYPE_DATE, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"gYearMonth", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::GYearMonth, S::Any, ListOf::None},
    {"gYear", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::GYear, S::Any, ListOf::None},
    {"gMonthDay", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::GMonthDay, S::Any, ListOf::None},
    {"gDay", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::GDay, S::Any, ListOf::None},
    {"gMonth", SD_TYPE_SCHEMA59, false, W::Collapse, K::Other, L::GMonth, S::Any, ListOf::None},
};

// One direction's signature over each exported converter: the dispatch of
// codes 58 and 59 needs one pointer type, and a call through a pointer of
// another type would be undefined.
template <class T, SDResult (*Parse)(const SDChar*, T*)>
SDResult parseAs(const SDChar* text, void* value) {
    // Parse is a template argument, so each converter gets an adapter of its own whose address
    // fits TextToValue. The cast holds only if value points to writable storage of the T that
    // buildConverters names for the code; nothing checks this at run time.
    return Parse(text, static_cast<T*>(value));
}
// The output direction, with value read as a T. T may itself be a pointer type, as for
// SDStringToString; value is then the address of a pointer, not of the record it leads to.
template <class T, SDResult (*Format)(const T*, SDStringRef*)>
SDResult formatAs(const void* value, SDStringRef* out) {
    return Format(static_cast<const T*>(value), out);
}
// Here value is an SDIdOwner record that the caller fills, not a bare id.
SDResult formatId(const void* value, SDStringRef* out) {
    return SDIdToString(static_cast<const SDIdOwner*>(value), out);
}

// Both directions for one code. Either may be null without the other, so a caller has to test the
// one it wants to call.
struct Converters {
    TextToValue parse = nullptr;
    ValueToText format = nullptr;
};

// The index is the datatype code itself. Codes not assigned below, 58 and 59 among them, keep null
// pointers, which is how a lookup reports that the library has no converter. A T that does not
// match the exported function's parameter fails to compile.
constexpr std::array<Converters, 64> buildConverters() {
    std::array<Converters, 64> table{};
    table[14] = {parseAs<SDDuration, SDDurationFromString>, formatAs<SDDuration, SDDurationToString>};
    table[15] = {parseAs<SDDateTime, SDDateTimeFromString>, formatAs<SDDateTime, SDDateTimeToString>};
    table[16] = {parseAs<SDTime, SDTimeFromString>, formatAs<SDTime, SDTimeToString>};
    table[17] = {parseAs<SDDate, SDDateFromString>, formatAs<SDDate, SDDateToString>};
    // The value is a full uint32_t, so a one-byte bool is too small as storage for the parser.
    table[23] = {parseAs<uint32_t, SDBooleanFromString>, formatAs<uint32_t, SDBooleanToString>};
    table[25] = {parseAs<uint32_t, SDHexBinaryFromString>, formatAs<uint32_t, SDHexBinaryToString>};
    table[26] = {parseAs<float, SDFloatFromString>, formatAs<float, SDFloatToString>};
    table[27] = {parseAs<double, SDDoubleFromString>, formatAs<double, SDDoubleToString>};
    // These text codes share one pair of converters, so the library reads them all alike; what
    // tells a Name from a plain string is the lexical and whiteSpace columns of kBuiltins.
    for (uint32_t code : {28u, 31u, 32u, 33u, 35u, 36u, 37u, 53u}) {
        // The two directions take different things: the parser writes characters to value, while
        // the formatter expects the address of a pointer to an SDHostText. Parsed text therefore
        // cannot be passed straight back to the formatter.
        table[code] = {parseAs<SDChar, SDStringFromString>, formatAs<const SDHostText*, SDStringToString>};
    }
    table[40] = {parseAs<int32_t, SDIntegerFromString>, formatAs<int32_t, SDIntegerToString>};
    // Storage here is 32 bits wide although xs:long is a 64-bit type, and the same goes for code
    // 50 below. Size a buffer by the T in this table, not by the schema type's name.
    table[42] = {parseAs<int32_t, SDLongFromString>, formatAs<int32_t, SDLongToString>};
    // This one is 64 bits wide, as is code 48, while the plain integer of code 40 has 32.
    table[43] = {parseAs<uint64_t, SDNonNegativeIntegerFromString>, formatAs<uint64_t, SDNonNegativeIntegerToString>};
    table[45] = {parseAs<int32_t, SDIntFromString>, formatAs<int32_t, SDIntToString>};
    table[46] = {parseAs<int16_t, SDShortFromString>, formatAs<int16_t, SDShortToString>};
    table[47] = {parseAs<int8_t, SDByteFromString>, formatAs<int8_t, SDByteToString>};
    table[48] = {parseAs<uint64_t, SDPositiveIntegerFromString>, formatAs<uint64_t, SDPositiveIntegerToString>};
    table[49] = {parseAs<uint32_t, SDUnsignedIntFromString>, formatAs<uint32_t, SDUnsignedIntToString>};
    table[50] = {parseAs<uint32_t, SDUnsignedLongFromString>, formatAs<uint32_t, SDUnsignedLongToString>};
    table[51] = {parseAs<uint8_t, SDUnsignedByteFromString>, formatAs<uint8_t, SDUnsignedByteToString>};
    table[52] = {parseAs<uint16_t, SDUnsignedShortFromString>, formatAs<uint16_t, SDUnsignedShortToString>};
    // Codes 55 and 56 can only be written: their parser stays null, in line with the false
    // libraryParses of the ID and IDREF rows.
    table[55] = {nullptr, formatId};
    // As with the text codes, value is the address of a pointer to the SDReference, one step
    // further away than the SDIdOwner of code 55.
    table[56] = {nullptr, formatAs<const SDReference*, SDIdRefToString>};
    return table;
}

// Being constexpr, the table is complete before any code runs, so static initializers elsewhere
// may already look up converters.
constexpr std::array<Converters, 64> kConverters = buildConverters();

}  // namespace

// A linear search with an exact, case-sensitive match on the name without its prefix: "int" is
// found, "xs:int" is not. The result points into the constant table, so it stays valid for the
// whole run and must not be freed.
const BuiltinType* findBuiltinType(std::string_view localName) {
    for (const BuiltinType& type : kBuiltins) {
        if (type.name == localName) return &type;
    }
    return nullptr;
}

// The range test comes before the indexing, so any number may be asked for: 45 gives the adapter
// over SDIntFromString, 59 gives null from its empty slot, and 64 gives null without touching the
// array.
TextToValue libraryParser(uint32_t code) { return code < kConverters.size() ? kConverters[code].parse : nullptr; }

// Ask for this separately from the parser: for 55 it gives a formatter where libraryParser gives
// null.
ValueToText libraryFormatter(uint32_t code) { return code < kConverters.size() ? kConverters[code].format : nullptr; }

}  // namespace tavsd::xsd
