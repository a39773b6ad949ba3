// The datatype codes that an attribute's id can carry, by XML Schema name,
// with the kind of value that each direction converts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sdtool {

enum class ValueKind {
    None,            // no converter: the dispatch returns SD_OK and touches nothing
    NotImplemented,  // SDERR_NOTIMPLEMENTED
    Boolean,         // uint32_t
    HexBinary,       // uint32_t
    Int32,
    Int16,
    Int8,
    UInt32,
    UInt16,
    UInt8,
    UInt64,
    Float,
    Double,
    Text,      // parse: a copy of the text; format: an SDHostText
    Date,      // SDDate
    Time,      // SDTime
    DateTime,  // SDDateTime
    Duration,  // SDDuration
    Id,        // format only: SDIdOwner
    IdRef,     // format only: const SDReference*
    Schema,    // codes 58 and 59: the schema's own layout
};

struct Datatype {
    uint32_t code;
    const char* name;  // XML Schema name; null for codes that no datatype uses
    ValueKind parseKind;
    ValueKind formatKind;
};

// The row of a datatype code (0 to 63).
const Datatype& datatypeOfCode(uint32_t code);
// By XML Schema name (letter case ignored) or by code number.
std::optional<Datatype> findDatatype(std::string_view nameOrCode);
// How the value is held, in a word: "int32", "SDDate", ...
std::string_view kindName(ValueKind kind);

}  // namespace sdtool
