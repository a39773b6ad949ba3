// The shortest decimal that reads back as a given double, and the general
// number format built on it. Pure functions of the value: no allocation, no
// locale, no state, safe on any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavhost {

// significand * 10^exponent, the significand without a fixed digit count
// (it may end in zeros).
struct ShortestDecimal {
    uint64_t significand;
    int32_t exponent;
};

// The decimal with the fewest significant digits inside the rounding interval
// of a finite, positive double (given by its bits), and of those the nearest
// to the double, an exact tie going to the even significand. The interval's
// ends belong to it when the double's binary significand is even, as
// round-to-nearest-even reads them back.
ShortestDecimal shortestDecimalOf(uint64_t bits);

// Room that writeGeneralText needs: the longest text (24 characters,
// -2.2250738585072014e-308), and the scratch that its fixed-size copies
// write past a shorter text's end.
constexpr size_t kGeneralTextRoom = 32;

// The general number format of value as 8-bit text (no terminator) at text,
// which holds kGeneralTextRoom bytes; returns the text's length. Shortest
// round-trip digits laid out as %g lays them out with six significant
// digits' worth of fixed notation: fixed for decimal exponents -4 to 5
// ("0.0001", "123456", "100"), scientific otherwise, with a sign and at
// least two exponent digits ("1e-05", "1.234567e+06", "5e-324"). "-0" for
// negative zero, "INF", "-INF" and "NaN" for the values that are not finite.
size_t writeGeneralText(double value, char* text);

}  // namespace tavhost
