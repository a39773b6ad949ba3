/*
 * Builds a 64-row table at compile time, indexed by datatype code, and answers lookups by code or
 * by name from it. Each row starts out empty and is then overwritten if the library's list has its
 * code, so a code the list leaves out still has a valid row. The table is constant, so lookups
 * need no set-up call.
 */
#include "datatypes.h"

#include <array>
#include <cctype>

#include "datatypes/datatype_table.h"
#include "text.h"

namespace sdtool {

namespace {

using K = ValueKind;

// ID and IDREF values format to text but do not parse from it.
constexpr ValueKind parseKindOf(ValueKind kind) { return kind == K::Id || kind == K::IdRef ? K::NotImplemented : kind; }

// The library's datatype table names the codes and their kinds; a code
// number always works as TYPE.
constexpr std::array<Datatype, 64> buildTable() {
    std::array<Datatype, 64> table{};
    for (uint32_t code = 0; code < 64; ++code) table[code] = {code, nullptr, K::None, K::None};
// The trailing ... swallows any further columns of a row. Only Id and IdRef rows get a parse kind
// that differs from the format kind.
#define SDTOOL_DATATYPE_ROW(code, name, Kind, ...) table[code] = {code, name, parseKindOf(K::Kind), K::Kind};
    TAVSD_DATATYPE_CODES(SDTOOL_DATATYPE_ROW, SDTOOL_DATATYPE_ROW, SDTOOL_DATATYPE_ROW)
#undef SDTOOL_DATATYPE_ROW
    table[SD_TYPE_SCHEMA58] = {SD_TYPE_SCHEMA58, nullptr, K::Schema, K::Schema};
    // Codes 58 and 59 are filled after the list, so these rows win over any the list gives them.
    // With a null name they can be found by number only.
    table[SD_TYPE_SCHEMA59] = {SD_TYPE_SCHEMA59, nullptr, K::Schema, K::Schema};
    return table;
}

constexpr std::array<Datatype, 64> kTable = buildTable();

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 0x7F can be,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// The mask keeps the index inside the table: 64 gives row 0 and 70 gives row 6, so a caller that
// must refuse such codes has to check first.
const Datatype& datatypeOfCode(uint32_t code) { return kTable[code & 63]; }

std::optional<Datatype> findDatatype(std::string_view nameOrCode) {
    // Numbers come first, as they also reach rows without a name.
    if (auto code = parseUnsigned(nameOrCode, 63)) return kTable[*code];
    for (const Datatype& row : kTable) {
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
    return "none";
}

}  // namespace sdtool
