// The decimal integer parsers' readings (readings.h lists them). The fast
// one (integer_fast_path.cpp) reads the text that documents hold, an
// optional "-" (signed kinds) and digits, and declines every other text;
// the plain one (integer_parsers.cpp) gives the parser's value and result
// for every text on its own, so the tests and fuzzers hold the two against
// each other.
#pragma once

#include <cstdint>

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// What the fast path read: the digits' value (below 10^16, not yet reduced
// to any width) and the sign. `read` is false when the path declined the
// text; the other fields are then unspecified.
struct UsualDecimal {
    uint64_t magnitude;
    bool negative;
    bool read;
};

// The fast path on its own, before any width; `signAllowed` for the signed
// kinds. Declines every text where the build has no SSE2 readings.
UsualDecimal readUsualDecimal(const SDChar* text, bool signAllowed);
// The same for the AVX-512 reading (integer_wide_path.cpp), which takes
// longer texts; only where the processor runs it.
UsualDecimal readUsualDecimal_avx512(const SDChar* text, bool signAllowed);

// The plain readings, one unit at a time; they never decline.
SDResult parseInt32_plain(const SDChar* text, void* value);   // int32_t
SDResult parseInt16_plain(const SDChar* text, void* value);   // int16_t
SDResult parseInt8_plain(const SDChar* text, void* value);    // int8_t
SDResult parseUInt32_plain(const SDChar* text, void* value);  // uint32_t
SDResult parseUInt16_plain(const SDChar* text, void* value);  // uint16_t
SDResult parseUInt8_plain(const SDChar* text, void* value);   // uint8_t
SDResult parseUInt64_plain(const SDChar* text, void* value);  // uint64_t

// The fast readings, each width's value from readUsualDecimal; SD_OK or
// kDeclined (readings.h), or for a text that goes on past their first
// window the result of the plain reading, which they then call themselves.
SDResult parseInt32_sse2(const SDChar* text, void* value);
SDResult parseInt16_sse2(const SDChar* text, void* value);
SDResult parseInt8_sse2(const SDChar* text, void* value);
SDResult parseUInt32_sse2(const SDChar* text, void* value);
SDResult parseUInt16_sse2(const SDChar* text, void* value);
SDResult parseUInt8_sse2(const SDChar* text, void* value);
SDResult parseUInt64_sse2(const SDChar* text, void* value);

// The AVX-512 readings, each width's value from readUsualDecimal_avx512;
// SD_OK or kDeclined.
SDResult parseInt32_avx512(const SDChar* text, void* value);
SDResult parseInt16_avx512(const SDChar* text, void* value);
SDResult parseInt8_avx512(const SDChar* text, void* value);
SDResult parseUInt32_avx512(const SDChar* text, void* value);
SDResult parseUInt16_avx512(const SDChar* text, void* value);
SDResult parseUInt8_avx512(const SDChar* text, void* value);
SDResult parseUInt64_avx512(const SDChar* text, void* value);

}  // namespace tavsd::internal
