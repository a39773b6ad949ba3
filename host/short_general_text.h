// The general text of the values that documents hold most: those whose
// shortest decimal is a whole number of ten-thousandths below 10^6 and whose
// text has at most eight characters ("0", "-1", "12.5", "0.001", "99999.99").
// Found without the shortest digits algorithm and built in one word, so that
// the text can be stored without a round trip through memory.
//
// Why the test below is exact: for |value| < 2^20 the rounding interval is
// narrower than 2^-32, so it holds at most one multiple of 10^-4, the one
// nearest to value, m * 10^-4, when it is inside; that is found in integers
// from the double's bits. A decimal inside with a coarser step would be a
// multiple of 10^-4 too, so it is that one; one with a finer step has at
// least as many significant digits. So m's digits, trailing zeros dropped,
// are the shortest digits, and as 10^-4 <= m * 10^-4 < 10^6 the layout is
// the fixed one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tavhost {

// The characters in the bytes of a word, the first in the lowest byte and
// zero bytes after the last; count 0 when the value is not one of these.
struct ShortText {
    uint64_t characters;
    uint32_t count;
};

constexpr uint32_t kShortTextLimit = 8;

namespace short_text {

constexpr uint64_t kZeroDigits = 0x3030303030303030u;

// The eight decimal digits of value < 10^8, leading zeros included, as
// characters (the most significant in the lowest byte): the two halves in
// 32-bit lanes, split into pairs in 16-bit lanes and into digits in bytes,
// each step a multiplication that no lane carries out of.
inline uint64_t eightDigits(uint32_t value) {
    uint64_t lanes = (value / 10000) | (uint64_t{value % 10000} << 32);
    // floor(n * 10486 / 2^20) is n / 100 for n < 10^4, floor(n * 103 / 2^10)
    // is n / 10 for n < 100.
    const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
    lanes = hundreds | ((lanes - hundreds * 100) << 16);
    const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
    lanes = tens | ((lanes - tens * 10) << 8);
    return lanes | kZeroDigits;
}

// The four decimal digits of value < 10^4 in the same way, in 16-bit lanes
// and then bytes: the most significant in the lowest byte.
inline uint32_t fourDigits(uint32_t value) {
    const uint32_t hundreds = (value * 10486) >> 20;
    uint32_t lanes = hundreds | ((value - hundreds * 100) << 16);
    const uint32_t tens = ((lanes * 103) >> 10) & 0x000F000Fu;
    lanes = tens | ((lanes - tens * 10) << 8);
    return lanes | 0x30303030u;
}

}  // namespace short_text

inline ShortText shortGeneralText(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto negative = static_cast<uint32_t>(bits >> 63);
    const uint64_t magnitude = bits & ~(uint64_t{1} << 63);
    const auto biased = static_cast<uint32_t>(magnitude >> 52);
    const uint64_t fraction52 = magnitude & ((uint64_t{1} << 52) - 1);
    // 2^-15 <= |value| < 2^20: value = c * 2^(biased - 1075), and
    // value * 10^4 = c * 625 * 2^-shift, c * 625 below 2^63. Zero counts as
    // in range (any shift serves it). Out of range the shift is any in 0 to
    // 63 and what it gives is not used.
    const bool zero = magnitude == 0;
    const uint32_t rangeBiased = biased + 1008 * uint32_t{zero};
    const bool inRange = rangeBiased - 1008u <= 34u;
    const uint32_t shift = (1071 - rangeBiased) & 63;
    const uint64_t scaled = ((fraction52 | (uint64_t{1} << 52)) * 625) & (uint64_t{0} - !zero);
    // m is value * 10^4 to the nearest; the rest, less the half added, is
    // (value * 10^4 - m) * 2^shift. In those units half the gap to the next
    // double, times 10^4, is 312.5 (156.25 below a power of two, where the
    // gap below is half as wide), so no end of the interval falls on a whole
    // number: there are no ties to break.
    const uint64_t rounded = scaled + 312;
    const uint64_t m = rounded >> shift;
    const uint64_t rest = rounded & ((uint64_t{1} << shift) - 1);
    const uint64_t allowed = 312 + 312 - 156 * uint64_t{fraction52 == 0};
    // The early way out, taken before any digit is made, so that values of
    // other texts pay little for the test. Past it, every choice is
    // arithmetic, not a branch: documents mix the short forms in no order
    // a predictor could learn.
    if (!inRange | (rest > allowed)) return {0, 0};

    // m is below 2^34 (c * 625 < 2^63, shift >= 29): the integer part is below 10^8.
    const auto integer = static_cast<uint32_t>(m / 10000);
    const auto fraction = static_cast<uint32_t>(m % 10000);
    const uint64_t integerDigits = short_text::eightDigits(integer);
    // Leading zeros of the integer part, keeping its last digit.
    const int leading = std::countr_zero((integerDigits ^ short_text::kZeroDigits) | (uint64_t{1} << 56)) / 8;
    const auto integerCount = static_cast<uint32_t>(8 - leading);
    const uint64_t integerPart = integerDigits >> (8 * leading);

    // The four decimals, the first in the lowest byte, less their trailing
    // zeros; the ones below them make four zeros count four, not a branch.
    const uint32_t decimals = short_text::fourDigits(fraction);
    const uint64_t decimalZeros = (uint64_t{decimals ^ 0x30303030u} << 32) | 0xFFFFFFFFu;
    const auto decimalCount = static_cast<uint32_t>(4 - std::countl_zero(decimalZeros) / 8);
    const uint64_t decimalMask = (uint64_t{1} << (8 * decimalCount)) - 1;
    const uint64_t hasDecimals = decimalCount != 0;
    const uint64_t pointAndDecimals = ((uint64_t{decimals & decimalMask} << 8) | '.') & (uint64_t{0} - hasDecimals);
    const uint32_t count = negative + integerCount + decimalCount + static_cast<uint32_t>(hasDecimals);
    if ((m >= 10'000'000'000) | (count > kShortTextLimit)) return {0, 0};

    // integerCount is at most 6 here (the integer part is below 10^6).
    const uint64_t unsignedText = integerPart | (pointAndDecimals << (8 * integerCount));
    const uint64_t text = (unsignedText << (8 * negative)) | (uint64_t{'-'} & (uint64_t{0} - negative));
    return {text, count};
}

}  // namespace tavhost
