// Digit tables and the digit count shared by the formatters that write
// numbers themselves, in UTF-16 (the integer family) or in 8 bits (the
// temporal texts, widened at the end).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "datatypes/powers_of_ten.h"
#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// Upper-case hexadecimal digits, indexed by nibble.
inline constexpr SDChar kHexDigits[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                          u'8', u'9', u'A', u'B', u'C', u'D', u'E', u'F'};

// "00" to "99" in units of Char: entry 2n and 2n + 1 are the two decimal
// digits of n, so a formatter writes two digits per division.
template <typename Char>
inline constexpr std::array<Char, 200> kDecimalPairs = [] {
    std::array<Char, 200> pairs{};
    for (std::size_t n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<Char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<Char>('0' + n % 10);
    }
    return pairs;
}();

// "00" to "FF": entry 2n and 2n + 1 are the two hexadecimal digits of the
// byte n, high nibble first.
inline constexpr std::array<SDChar, 512> kHexPairs = [] {
    std::array<SDChar, 512> pairs{};
    for (std::size_t n = 0; n < 256; ++n) {
        pairs[2 * n] = kHexDigits[n >> 4];
        pairs[2 * n + 1] = kHexDigits[n & 0xF];
    }
    return pairs;
}();

// Digits of value (0 has one), for a value of at most MaxDigits digits.
// Up to five digits a sum of comparisons is the shortest path; wider values
// start from the bit width: 1233 / 4096 is just above log10(2), so that
// estimate is exact or one short.
template <uint32_t MaxDigits, typename Unsigned>
constexpr uint32_t decimalDigitCount(Unsigned value) {
    if constexpr (MaxDigits <= 5) {
        return [&]<std::size_t... Power>(std::index_sequence<Power...>) {
            return (1u + ... + (value >= kPowersOfTen[Power + 1] ? 1u : 0u));
        }
        (std::make_index_sequence<MaxDigits - 1>{});
    } else {
        value |= 1;
        const uint32_t estimate = static_cast<uint32_t>(std::bit_width(value)) * 1233u >> 12;
        if constexpr (sizeof(Unsigned) <= sizeof(uint32_t)) {
            return estimate + (value >= kPowersOfTen32[estimate] ? 1u : 0u);
        } else {
            return estimate + (value >= kPowersOfTen[estimate] ? 1u : 0u);
        }
    }
}

}  // namespace tavsd::internal
