/*
 * Builds, at compile time, one table of 64 datatype rows in which the index is the code, and
 * answers lookups from it. The named rows are written over a default that fills all 64 places, so
 * a code without a row still yields a valid entry with a null name and no converter. A lookup by
 * code indexes the table directly, while a lookup by text tries a number first and then scans the
 * names. Nothing changes the table after it is built, so references to its rows stay valid for the
 * whole run.
 */
#include "datatypes.h"

#include <array>
#include <cctype>

#include "text.h"

namespace sdtool {

namespace {

using K = ValueKind;

// Codes 14 to 57 follow the converter tables of the dispatch. The names of
// the codes that share the text converters (28 to 37, 53) and of the
// not-implemented calendar fragments (18 to 22) follow the order of the
// not-implemented converter names; a code number always works as TYPE.
constexpr Datatype kNamed[] = {
    {14, "duration", K::Duration, K::Duration},
    {15, "dateTime", K::DateTime, K::DateTime},
    {16, "time", K::Time, K::Time},
    {17, "date", K::Date, K::Date},
    {18, "gYearMonth", K::NotImplemented, K::NotImplemented},
    {19, "gYear", K::NotImplemented, K::NotImplemented},
    {20, "gMonthDay", K::NotImplemented, K::NotImplemented},
    {21, "gDay", K::NotImplemented, K::NotImplemented},
    {22, "gMonth", K::NotImplemented, K::NotImplemented},
    {23, "boolean", K::Boolean, K::Boolean},
    {24, "base64Binary", K::NotImplemented, K::NotImplemented},
    {25, "hexBinary", K::HexBinary, K::HexBinary},
    {26, "float", K::Float, K::Float},
    {27, "double", K::Double, K::Double},
    {28, "anyURI", K::Text, K::Text},
    {29, "QName", K::Text, K::Text},
    {30, "NOTATION", K::Text, K::Text},
    {31, "string", K::Text, K::Text},
    {32, "normalizedString", K::Text, K::Text},
    {33, "token", K::Text, K::Text},
    {34, "language", K::NotImplemented, K::NotImplemented},
    {35, "Name", K::Text, K::Text},
    {36, "NCName", K::Text, K::Text},
    {37, "NMTOKEN", K::Text, K::Text},
    {38, "NMTOKENS", K::NotImplemented, K::NotImplemented},
    {39, "decimal", K::NotImplemented, K::NotImplemented},
    {40, "integer", K::Int32, K::Int32},
    {41, "nonPositiveInteger", K::NotImplemented, K::NotImplemented},
    {42, "long", K::Int32, K::Int32},
    {43, "nonNegativeInteger", K::UInt64, K::UInt64},
    {44, "negativeInteger", K::NotImplemented, K::NotImplemented},
    {45, "int", K::Int32, K::Int32},
    {46, "short", K::Int16, K::Int16},
    {47, "byte", K::Int8, K::Int8},
    {48, "positiveInteger", K::UInt64, K::UInt64},
    {49, "unsignedInt", K::UInt32, K::UInt32},
    {50, "unsignedLong", K::UInt32, K::UInt32},
    {51, "unsignedByte", K::UInt8, K::UInt8},
    {52, "unsignedShort", K::UInt16, K::UInt16},
    {53, "ENTITY", K::Text, K::Text},
    {54, "ENTITIES", K::NotImplemented, K::NotImplemented},
    {55, "ID", K::NotImplemented, K::Id},
    {56, "IDREF", K::NotImplemented, K::IdRef},
    {57, "IDREFS", K::NotImplemented, K::NotImplemented},
};

// Three passes, later ones overwriting earlier: defaults, named rows, then the two schema codes.
// Since this runs in a constant expression, a row with a code of 64 or more would stop the build
// instead of writing outside the array.
constexpr std::array<Datatype, 64> buildTable() {
    std::array<Datatype, 64> table{};
    // Codes 0 to 13 and 60 to 63 keep this row. The null name marks them as reachable by number
    // only.
    for (uint32_t code = 0; code < 64; ++code) table[code] = {code, nullptr, K::None, K::None};
    for (const Datatype& row : kNamed) table[row.code] = row;
    table[58] = {58, nullptr, K::Schema, K::Schema};
    table[59] = {59, nullptr, K::Schema, K::Schema};
    return table;
}

constexpr std::array<Datatype, 64> kTable = buildTable();

// Comparing the sizes first keeps b[i] in range. The casts matter because std::tolower is
// undefined for negative values other than EOF, which a signed char holding a non-ASCII byte would
// give.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace

// The mask keeps the index inside the table for any input, so higher bits are ignored: 95 & 63 is
// 31, the row of "string".
const Datatype& datatypeOfCode(uint32_t code) {
    return kTable[code & 63];
}

std::optional<Datatype> findDatatype(std::string_view nameOrCode) {
    if (auto code = parseUnsigned(nameOrCode, 63)) return kTable[*code];
    for (const Datatype& row : kTable) {
        // Rows without a name must be skipped before the comparison, since a string_view cannot be
        // made from a null pointer.
        if (row.name != nullptr && equalIgnoringCase(row.name, nameOrCode)) return row;
    }
    return std::nullopt;
}

std::string_view kindName(ValueKind kind) {
    switch (kind) {
        case K::None: return "none";
        case K::NotImplemented: return "not implemented";
        case K::Boolean: return "uint32 (0 or 1)";
        case K::HexBinary: return "uint32";
        case K::Int32: return "int32";
        case K::Int16: return "int16";
        case K::Int8: return "int8";
        case K::UInt32: return "uint32";
        case K::UInt16: return "uint16";
        case K::UInt8: return "uint8";
        case K::UInt64: return "uint64";
        case K::Float: return "float";
        case K::Double: return "double";
        case K::Text: return "text";
        case K::Date: return "SDDate";
        case K::Time: return "SDTime";
        case K::DateTime: return "SDDateTime";
        case K::Duration: return "SDDuration";
        case K::Id: return "SDIdOwner";
        case K::IdRef: return "SDReference";
        case K::Schema: return "the schema's own";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind lacks a case.
    return "none";
}

}  // namespace sdtool
