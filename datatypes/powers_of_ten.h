// Exact powers of ten, as doubles for the real and seconds conversions and
// as integers for the digit counts of the formatters.
#pragma once

#include <cstdint>

namespace tavsd::internal {

// Every power of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kLargestExactPowerOfTen = 22;
// The largest integer up to which every integer is an exact double.
inline constexpr uint64_t kLargestExactInteger = uint64_t{1} << 53;
// Any 19 decimal digits fit 64 bits.
inline constexpr int kDigitsThatFit = 19;

// 10^0 to 10^19, every power below 2^64.
inline constexpr uint64_t kPowersOfTen[20] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};
// The same powers at 32 bits, so that a 32-bit count compares in its own width.
inline constexpr uint32_t kPowersOfTen32[10] = {1u,      10u,      100u,      1000u,      10000u,
                                                100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

}  // namespace tavsd::internal
