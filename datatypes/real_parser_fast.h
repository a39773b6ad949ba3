// The fast decisions of the real-number parser on a decimal w * 10^q, w a
// nonzero 64-bit integer: Clinger's exact path and the Eisel-Lemire step.
// Each either gives the correctly rounded double or declines.
#pragma once

#include <bit>
#include <cstdint>

#include "datatypes/powers_of_ten.h"
#include "datatypes/real_parser_powers.h"

namespace tavsd::internal::real_parser {

__extension__ typedef unsigned __int128 UInt128;

// Clinger: w and 10^|q| are both exact doubles, so one correctly rounded
// multiplication or division gives the correctly rounded result.
inline bool clinger(uint64_t w, int64_t q, double& result) {
    if (w > kLargestExactInteger || q < -kLargestExactPowerOfTen || q > kLargestExactPowerOfTen) return false;
    const double mantissa = static_cast<double>(w);
    result = q < 0 ? mantissa / kExactPowersOfTen[-q] : mantissa * kExactPowersOfTen[q];
    return true;
}

// Eisel-Lemire: the leading bits of w * 10^q from a 64 x 128-bit product
// with the truncated power of ten. Declines when the truncation could move
// the rounding (the product sits too near a halfway point) and for results
// outside the normal range; q must lie in [smallestPowerOfTen,
// largestPowerOfTen]. On success `bits` holds the positive double.
inline bool eiselLemire(uint64_t w, int64_t q, uint64_t& bits) {
    const PowerOfTen& power = powersOfTen[q - smallestPowerOfTen];
    const int leadingZeros = std::countl_zero(w);
    w <<= leadingZeros;

    UInt128 product = static_cast<UInt128>(w) * power.high;
    uint64_t high = static_cast<uint64_t>(product >> 64);
    uint64_t low = static_cast<uint64_t>(product);
    constexpr uint64_t belowMantissa = 0x1FF;
    if ((high & belowMantissa) == belowMantissa && low + w < w) {
        // The error of the first product could carry into the kept bits:
        // add the low half of the power of ten.
        const UInt128 refinement = static_cast<UInt128>(w) * power.low;
        const uint64_t refinementHigh = static_cast<uint64_t>(refinement >> 64);
        const uint64_t refinementLow = static_cast<uint64_t>(refinement);
        const uint64_t mergedLow = low + refinementHigh;
        const uint64_t mergedHigh = high + (mergedLow < low ? 1 : 0);
        if ((mergedHigh & belowMantissa) == belowMantissa && mergedLow + 1 == 0 && refinementLow + w < w) {
            return false;
        }
        high = mergedHigh;
        low = mergedLow;
    }

    const uint64_t topBit = high >> 63;
    uint64_t mantissa = high >> (topBit + 9);  // 54 bits: 53 and the rounding bit
    // floor(q * log2(10)) for every q of the table, then the biased exponent.
    int64_t exponent = ((217706 * q) >> 16) + 64 + 1023 - leadingZeros - static_cast<int64_t>(1 ^ topBit);

    // Exactly halfway as far as the product shows: the truncated rest may
    // still tip it, so let the exact path decide.
    if (low == 0 && (high & belowMantissa) == 0 && (mantissa & 3) == 1) return false;

    mantissa += mantissa & 1;  // round half up here; ties were sent away above
    mantissa >>= 1;
    if (mantissa >> 53 != 0) {
        mantissa >>= 1;
        ++exponent;
    }
    if (exponent <= 0 || exponent >= 0x7FF) return false;  // subnormal or overflow
    bits = static_cast<uint64_t>(exponent) << 52 | (mantissa & ((uint64_t{1} << 52) - 1));
    return true;
}

}  // namespace tavsd::internal::real_parser
