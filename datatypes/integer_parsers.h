// The decimal integer parsers' two readings. Each parser (parseInt32 and
// its kin in converters.h) first tries the fast path, which reads the text
// that documents hold, an optional "-" (signed kinds) and 1 to 10 digits,
// and declines every other text; the plain reading then parses it. The plain
// reading gives the parser's value and result for every text on its own, so
// the tests and fuzzers hold the two against each other.
#pragma once

#include <cstdint>

#include "tavsd/sdtypes.h"

namespace tavsd {

// What the fast path read: the digits' value (below 10^10, not yet reduced
// to any width) and the sign. `read` is false when the path declined the
// text; the other fields are then unspecified.
struct UsualDecimal {
    uint64_t magnitude;
    bool negative;
    bool read;
};

// The fast path on its own; `signAllowed` for the signed kinds.
UsualDecimal readUsualDecimal(const SDChar* text, bool signAllowed);

// The plain readings, one unit at a time.
SDResult parseInt32Plain(const SDChar* text, void* value);   // int32_t
SDResult parseInt16Plain(const SDChar* text, void* value);   // int16_t
SDResult parseInt8Plain(const SDChar* text, void* value);    // int8_t
SDResult parseUInt32Plain(const SDChar* text, void* value);  // uint32_t
SDResult parseUInt16Plain(const SDChar* text, void* value);  // uint16_t
SDResult parseUInt8Plain(const SDChar* text, void* value);   // uint8_t
SDResult parseUInt64Plain(const SDChar* text, void* value);  // uint64_t

}  // namespace tavsd
