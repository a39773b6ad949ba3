// The XML Schema built-in types: one table that gives each its datatype code
// (the library's converter for it, if any), its white-space rule, the kind of
// value its facets compare, and the lexical check the schema's own
// converters run when the library has none.
#ifndef TAVSD_XSD_BUILTIN_TYPES_H
#define TAVSD_XSD_BUILTIN_TYPES_H

#include <cstdint>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace tavsd::xsd {

// Datatype codes of ids handed out by XSD schemas, beside the built-in ones
// of the table: code 58 for an atomic type with facets over a type that the
// library converts (the value is the base converter's), code 59 for lists,
// unions and types the library does not convert (the value is the text).
inline constexpr uint32_t kCodeRestricted = SD_TYPE_SCHEMA58;
inline constexpr uint32_t kCodeChecked = SD_TYPE_SCHEMA59;
inline constexpr uint32_t kCodeString = 31;

enum class WhiteSpace : uint8_t { Preserve, Replace, Collapse };

// What facets compare: length counts characters or octets, ranges compare
// numbers or instants.
enum class ValueKind : uint8_t {
    Text,     // lengths in characters
    Decimal,  // exact decimal comparison (decimal and the integer family)
    Real,     // float, double
    Binary,   // hexBinary, base64Binary: lengths in octets
    Instant,  // dateTime, date, time: ranges by time line
    Other,    // duration, g* types, boolean, QName: no range or length facets
};

// Lexical forms that the schema's converters check themselves.
enum class Lexical : uint8_t {
    Any,    // no constraint (string, anyURI)
    Token,  // collapsed text
    Name,
    NCName,
    Nmtoken,
    Language,
    QName,
    Decimal,
    Integer,  // with an optional sign constraint, below
    Boolean,
    Base64,
    HexBinary,
    GYearMonth,
    GYear,
    GMonthDay,
    GDay,
    GMonth,
    Library,  // the library converter's own reading (its code's parser)
};

enum class Sign : uint8_t { Any, NonPositive, Negative, NonNegative, Positive };

// How a list type's items are typed, for the built-in list types.
enum class ListOf : uint8_t { None, Nmtoken, Ncname };

struct BuiltinType {
    std::string_view name;  // local name in the XML Schema namespace
    uint32_t code;          // the library's datatype code; kCodeChecked when it converts nothing
    bool libraryParses;     // whether the library's parser of code reads it from text
    WhiteSpace whiteSpace;
    ValueKind kind;
    Lexical lexical;
    Sign sign;
    ListOf listOf;
};

// nullptr for a name that is not a built-in type.
const BuiltinType* findBuiltinType(std::string_view localName);

// The library's converters of code, called through the exported functions
// with the signature of one direction; null where the library has none.
using TextToValue = SDResult (*)(const SDChar* text, void* value);
using ValueToText = SDResult (*)(const void* value, SDStringRef* out);
TextToValue libraryParser(uint32_t code);
ValueToText libraryFormatter(uint32_t code);

inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_BUILTIN_TYPES_H
