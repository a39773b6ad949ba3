// Shortest round-trip digits of a double, from one 126-bit scaled power of
// ten per binary exponent.
//
// A double c * 2^q reads back from every decimal inside its rounding interval
// R = [(c - 1/2) 2^q, (c + 1/2) 2^q] (the lower half-gap is 1/4 at a power of
// two, where the spacing below is finer). With k = floor(log10 2^q), the step
// 10^k is at most R's width and R spans less than ten steps, so R holds at
// least one multiple of 10^k and at most one multiple of 10^(k+1). The value
// and R's ends are scaled by 10^-k once, with two extra bits and a sticky bit
// (round to odd) so that comparisons against candidates stay exact:
//   - a multiple of 10^(k+1) inside R has the fewest digits, and it is the
//     only one of that length;
//   - otherwise the candidates are the two multiples of 10^k around the
//     value, floor and ceiling; if only one is inside R it is the answer,
//     if both are, the nearer, an exact tie going to the even one.

#include <cstdint>

#include "shortest_digits.h"
#include "shortest_digits_powers.h"

namespace tavhost {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr int kFractionBits = 52;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
constexpr uint64_t kFractionMask = kHiddenBit - 1;
constexpr int kExponentBias = 1075;  // q = biased exponent - bias, for c with the hidden bit
constexpr int kSubnormalQ = -1074;

// Exact over every q and e that a double can need (checked by the script
// that writes the table).
constexpr int floorLog10Pow2(int q) { return static_cast<int>((int64_t{q} * 661971961083) >> 41); }
constexpr int floorLog10ThreeQuartersPow2(int q) {
    return static_cast<int>((int64_t{q} * 661971961083 - 274743187321) >> 41);
}
constexpr int floorLog2Pow10(int e) { return (e * 1741647) >> 19; }

// floor(g * cp / 2^127) with its lowest bit set when bits 64 to 126 of the
// product are not all zero. The table's +1 over-estimate changes the product
// by less than cp < 2^64, below the bits that this looks at.
uint64_t roundToOdd(const ScaledPowerOfTen& g, uint64_t cp) {
    const Wide low = static_cast<Wide>(g.low) * cp;
    const Wide middle = static_cast<Wide>(g.high) * cp + static_cast<uint64_t>(low >> 64);
    const uint64_t top = static_cast<uint64_t>(middle >> 63);
    const uint64_t sticky = (static_cast<uint64_t>(middle) & ~(uint64_t{1} << 63)) != 0 ? 1 : 0;
    return top | sticky;
}

// c * 2^q for 0 < c < 2^53.
ShortestDecimal shortestOf(uint64_t c, int q) {
    // The ends of R are inside it when c is even.
    const uint64_t outside = c & 1;
    const uint64_t centre = c << 2;
    const uint64_t upper = centre + 2;
    uint64_t lower;
    int k;
    if (c != kHiddenBit || q == kSubnormalQ) {
        lower = centre - 2;
        k = floorLog10Pow2(q);
    } else {
        lower = centre - 1;
        k = floorLog10ThreeQuartersPow2(q);
    }
    const int shift = q + floorLog2Pow10(-k) + 2;
    const ScaledPowerOfTen& g = kScaledPowersOfTen[-k - kSmallestScaledPower];
    // Four times value / 10^k, and R's ends, each with its sticky bit.
    const uint64_t scaled = roundToOdd(g, centre << shift);
    const uint64_t scaledLower = roundToOdd(g, lower << shift) + outside;
    const uint64_t scaledUpper = roundToOdd(g, upper << shift) - outside;
    const uint64_t below = scaled >> 2;
    const uint64_t belowTens = below / 10 * 10;
    const uint64_t aboveTens = belowTens + 10;
    const bool belowTensInside = scaledLower <= belowTens << 2;
    const bool aboveTensInside = aboveTens << 2 <= scaledUpper;
    if (belowTensInside != aboveTensInside) return {belowTensInside ? belowTens : aboveTens, k};

    const uint64_t above = below + 1;
    const bool belowInside = scaledLower <= below << 2;
    const bool aboveInside = above << 2 <= scaledUpper;
    if (belowInside != aboveInside) return {belowInside ? below : above, k};
    // Both inside: the nearer; the midpoint between them is 4 * below + 2.
    const uint64_t midpoint = (below << 2) + 2;
    const bool takeBelow = scaled < midpoint || (scaled == midpoint && (below & 1) == 0);
    return {takeBelow ? below : above, k};
}

}  // namespace

ShortestDecimal shortestDecimalOf(uint64_t bits) {
    const uint64_t fraction = bits & kFractionMask;
    const int biased = static_cast<int>(bits >> kFractionBits);
    if (biased == 0) return shortestOf(fraction, kSubnormalQ);
    const uint64_t c = fraction | kHiddenBit;
    const int q = biased - kExponentBias;
    // An integer below 2^52 is its own shortest decimal: its interval is at
    // most half wide, so no decimal with fewer digits is inside.
    if (q < 0 && q > -kFractionBits - 1) {
        const int drop = -q;
        const uint64_t integer = c >> drop;
        if (integer << drop == c) return {integer, 0};
    }
    return shortestOf(c, q);
}

}  // namespace tavhost
