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
    // name                 code  parses  white space   kind        lexical        sign
    {"anySimpleType", 31, true, W::Preserve, K::Text, L::Any, S::Any, ListOf::None},
    {"anyAtomicType", 31, true, W::Preserve, K::Text, L::Any, S::Any, ListOf::None},
    {"string", 31, true, W::Preserve, K::Text, L::Any, S::Any, ListOf::None},
    {"normalizedString", 32, true, W::Replace, K::Text, L::Any, S::Any, ListOf::None},
    {"token", 33, true, W::Collapse, K::Text, L::Token, S::Any, ListOf::None},
    {"language", 59, false, W::Collapse, K::Text, L::Language, S::Any, ListOf::None},
    {"Name", 35, true, W::Collapse, K::Text, L::Name, S::Any, ListOf::None},
    {"NCName", 36, true, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"NMTOKEN", 37, true, W::Collapse, K::Text, L::Nmtoken, S::Any, ListOf::None},
    {"NMTOKENS", 59, false, W::Collapse, K::Text, L::Nmtoken, S::Any, ListOf::Nmtoken},
    {"ENTITY", 53, true, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"ENTITIES", 59, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::Ncname},
    {"ID", 55, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"IDREF", 56, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::None},
    {"IDREFS", 59, false, W::Collapse, K::Text, L::NCName, S::Any, ListOf::Ncname},
    {"anyURI", 28, true, W::Collapse, K::Text, L::Any, S::Any, ListOf::None},
    {"QName", 59, false, W::Collapse, K::Other, L::QName, S::Any, ListOf::None},
    {"NOTATION", 59, false, W::Collapse, K::Other, L::QName, S::Any, ListOf::None},
    {"boolean", 23, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"hexBinary", 25, true, W::Collapse, K::Binary, L::Library, S::Any, ListOf::None},
    {"base64Binary", 59, false, W::Collapse, K::Binary, L::Base64, S::Any, ListOf::None},
    {"float", 26, true, W::Collapse, K::Real, L::Library, S::Any, ListOf::None},
    {"double", 27, true, W::Collapse, K::Real, L::Library, S::Any, ListOf::None},
    {"decimal", 59, false, W::Collapse, K::Decimal, L::Decimal, S::Any, ListOf::None},
    {"integer", 40, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"nonPositiveInteger", 59, false, W::Collapse, K::Decimal, L::Integer, S::NonPositive, ListOf::None},
    {"long", 42, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"nonNegativeInteger", 43, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"negativeInteger", 59, false, W::Collapse, K::Decimal, L::Integer, S::Negative, ListOf::None},
    {"int", 45, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"short", 46, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"byte", 47, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"positiveInteger", 48, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedInt", 49, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedLong", 50, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedByte", 51, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"unsignedShort", 52, true, W::Collapse, K::Decimal, L::Library, S::Any, ListOf::None},
    {"duration", 14, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"dayTimeDuration", 14, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"yearMonthDuration", 14, true, W::Collapse, K::Other, L::Library, S::Any, ListOf::None},
    {"dateTime", 15, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"dateTimeStamp", 15, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"time", 16, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"date", 17, true, W::Collapse, K::Instant, L::Library, S::Any, ListOf::None},
    {"gYearMonth", 59, false, W::Collapse, K::Other, L::GYearMonth, S::Any, ListOf::None},
    {"gYear", 59, false, W::Collapse, K::Other, L::GYear, S::Any, ListOf::None},
    {"gMonthDay", 59, false, W::Collapse, K::Other, L::GMonthDay, S::Any, ListOf::None},
    {"gDay", 59, false, W::Collapse, K::Other, L::GDay, S::Any, ListOf::None},
    {"gMonth", 59, false, W::Collapse, K::Other, L::GMonth, S::Any, ListOf::None},
};

// One direction's signature over each exported converter: the dispatch of
// codes 58 and 59 needs one pointer type, and a call through a pointer of
// another type would be undefined.
template <class T, SDResult (*Parse)(const SDChar*, T*)>
SDResult parseAs(const SDChar* text, void* value) {
    return Parse(text, static_cast<T*>(value));
}
template <class T, SDResult (*Format)(const T*, SDStringRef*)>
SDResult formatAs(const void* value, SDStringRef* out) {
    return Format(static_cast<const T*>(value), out);
}
SDResult formatId(const void* value, SDStringRef* out) {
    return SDIdToString(static_cast<const SDIdOwner*>(value), out);
}

struct Converters {
    TextToValue parse = nullptr;
    ValueToText format = nullptr;
};

constexpr std::array<Converters, 64> buildConverters() {
    std::array<Converters, 64> table{};
    table[14] = {parseAs<SDDuration, SDDurationFromString>, formatAs<SDDuration, SDDurationToString>};
    table[15] = {parseAs<SDDateTime, SDDateTimeFromString>, formatAs<SDDateTime, SDDateTimeToString>};
    table[16] = {parseAs<SDTime, SDTimeFromString>, formatAs<SDTime, SDTimeToString>};
    table[17] = {parseAs<SDDate, SDDateFromString>, formatAs<SDDate, SDDateToString>};
    table[23] = {parseAs<uint32_t, SDBooleanFromString>, formatAs<uint32_t, SDBooleanToString>};
    table[25] = {parseAs<uint32_t, SDHexBinaryFromString>, formatAs<uint32_t, SDHexBinaryToString>};
    table[26] = {parseAs<float, SDFloatFromString>, formatAs<float, SDFloatToString>};
    table[27] = {parseAs<double, SDDoubleFromString>, formatAs<double, SDDoubleToString>};
    for (uint32_t code : {28u, 31u, 32u, 33u, 35u, 36u, 37u, 53u}) {
        table[code] = {parseAs<SDChar, SDStringFromString>, formatAs<const SDHostText*, SDStringToString>};
    }
    table[40] = {parseAs<int32_t, SDIntegerFromString>, formatAs<int32_t, SDIntegerToString>};
    table[42] = {parseAs<int32_t, SDLongFromString>, formatAs<int32_t, SDLongToString>};
    table[43] = {parseAs<uint64_t, SDNonNegativeIntegerFromString>, formatAs<uint64_t, SDNonNegativeIntegerToString>};
    table[45] = {parseAs<int32_t, SDIntFromString>, formatAs<int32_t, SDIntToString>};
    table[46] = {parseAs<int16_t, SDShortFromString>, formatAs<int16_t, SDShortToString>};
    table[47] = {parseAs<int8_t, SDByteFromString>, formatAs<int8_t, SDByteToString>};
    table[48] = {parseAs<uint64_t, SDPositiveIntegerFromString>, formatAs<uint64_t, SDPositiveIntegerToString>};
    table[49] = {parseAs<uint32_t, SDUnsignedIntFromString>, formatAs<uint32_t, SDUnsignedIntToString>};
    table[50] = {parseAs<uint32_t, SDUnsignedLongFromString>, formatAs<uint32_t, SDUnsignedLongToString>};
    table[51] = {parseAs<uint8_t, SDUnsignedByteFromString>, formatAs<uint8_t, SDUnsignedByteToString>};
    table[52] = {parseAs<uint16_t, SDUnsignedShortFromString>, formatAs<uint16_t, SDUnsignedShortToString>};
    table[55] = {nullptr, formatId};
    table[56] = {nullptr, formatAs<const SDReference*, SDIdRefToString>};
    return table;
}

constexpr std::array<Converters, 64> kConverters = buildConverters();

}  // namespace

const BuiltinType* findBuiltinType(std::string_view localName) {
    for (const BuiltinType& type : kBuiltins) {
        if (type.name == localName) return &type;
    }
    return nullptr;
}

TextToValue libraryParser(uint32_t code) { return code < kConverters.size() ? kConverters[code].parse : nullptr; }

ValueToText libraryFormatter(uint32_t code) { return code < kConverters.size() ? kConverters[code].format : nullptr; }

}  // namespace tavsd::xsd
