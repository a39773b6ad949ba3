// The real-number parsers' readings (readings.h lists them). The fast ones
// (real_fast_path.cpp, real_wide_path.cpp) read the short decimals that documents hold and
// declines every other text; the plain one (real_parser.cpp) gives the
// parser's value for every text on its own, so the tests and fuzzers hold
// the two against each other.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// The plain readings; they never decline.
SDResult parseDouble_plain(const SDChar* text, void* value);  // double
SDResult parseFloat_plain(const SDChar* text, void* value);   // float

// The fast readings: SD_OK or kDeclined (readings.h).
SDResult parseDouble_sse2(const SDChar* text, void* value);
SDResult parseFloat_sse2(const SDChar* text, void* value);
SDResult parseDouble_avx512(const SDChar* text, void* value);
SDResult parseFloat_avx512(const SDChar* text, void* value);

}  // namespace tavsd::internal
