// What the real-number parsers' fast readings share: the exact division
// that parts a number of spread digits, and the double of a short decimal.
#pragma once

#include <cstdint>

#include "datatypes/powers_of_ten.h"

namespace tavsd::internal::real_parser {

// The inverse of an odd number modulo 2^64, by Newton's step (each doubles
// the bits that are right, from 3).
constexpr uint64_t inverseOf(uint64_t odd) {
    uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step) inverse *= 2 - odd * inverse;
    return inverse;
}

// A multiple of 10^k divided by 10^k is the multiple shifted right by k
// times the inverse of 5^k: exact, where a division would be slow. The
// table goes on to 31 so that any count taken modulo 32, even that of a
// declined text, indexes it.
struct InverseFives {
    uint64_t of[32];
};
constexpr InverseFives inverseFives() {
    InverseFives table{};
    uint64_t five = 1;
    for (uint32_t k = 0; k < 32; ++k, five *= 5) table.of[k] = inverseOf(five);
    return table;
}
inline constexpr InverseFives kInverseFives = inverseFives();

[[gnu::always_inline]] inline uint64_t exactQuotient(uint64_t multiple, uint32_t powerOfTen) {
    return (multiple >> powerOfTen) * kInverseFives.of[powerOfTen];
}

// 1 for a nonzero mask of lanes (below 2^31), 0 for none, by arithmetic:
// a branch on it would follow the text's form, which no predictor learns.
[[gnu::always_inline]] inline uint32_t nonzero(uint32_t bits) { return (0u - bits) >> 31; }

// The double of digits / 10^fractionDigits, the digits (below 10^15) and
// the power both exact doubles: one correctly rounded division, Clinger's
// path, the plain reading's result.
// The builtin rather than std::bit_cast: the readings that call this are
// left out of the sanitizers' instrumentation, and an unoptimised build
// would call an instrumented std::bit_cast on their stack.
[[gnu::always_inline]] inline double shortDecimalValue(uint64_t digits, uint32_t fractionDigits, bool negative) {
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[fractionDigits];
    const uint64_t bits = __builtin_bit_cast(uint64_t, magnitude) | uint64_t{negative} << 63;
    return __builtin_bit_cast(double, bits);
}

}  // namespace tavsd::internal::real_parser
