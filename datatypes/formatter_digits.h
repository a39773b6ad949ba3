// Digit tables shared by the formatters that write numbers themselves.
#pragma once

#include <array>

#include "tavsd/sdtypes.h"

namespace tavsd {

// Upper-case hexadecimal digits, indexed by nibble.
inline constexpr SDChar kHexDigits[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                          u'8', u'9', u'A', u'B', u'C', u'D', u'E', u'F'};

// "00" to "99": entry 2n and 2n + 1 are the two decimal digits of n, so a
// formatter writes two digits per division.
inline constexpr std::array<SDChar, 200> kDecimalPairs = [] {
    std::array<SDChar, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<SDChar>(u'0' + n / 10);
        pairs[2 * n + 1] = static_cast<SDChar>(u'0' + n % 10);
    }
    return pairs;
}();

// "00" to "FF": entry 2n and 2n + 1 are the two hexadecimal digits of the
// byte n, high nibble first.
inline constexpr std::array<SDChar, 512> kHexPairs = [] {
    std::array<SDChar, 512> pairs{};
    for (int n = 0; n < 256; ++n) {
        pairs[2 * n] = kHexDigits[n >> 4];
        pairs[2 * n + 1] = kHexDigits[n & 0xF];
    }
    return pairs;
}();

}  // namespace tavsd
