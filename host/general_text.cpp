// The general number format's layout of a shortest decimal. The digits are
// written at a fixed width of seventeen places, the significand right-aligned
// in them, so that every copy has a fixed size and reads the digits from
// where the first significant one stands.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shortest_digits.h"

namespace tavhost {
namespace {

constexpr int kWidth = 17;  // digits of the largest significand, below 10^17
// Fixed notation for decimal exponents from -4 up to, not including, this.
constexpr int kFixedBelow = 6;
constexpr int kFixedFrom = -4;

constexpr std::array<uint64_t, kWidth + 1> kPowersOfTen = [] {
    std::array<uint64_t, kWidth + 1> powers{};
    uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// "00" to "99": entries 2n and 2n + 1 are the digits of n.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[static_cast<size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        pairs[static_cast<size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

constexpr uint64_t kEightZeroDigits = 0x3030303030303030u;

void writePair(char* at, uint32_t pair) { std::memcpy(at, &kDigitPairs[2 * size_t{pair}], 2); }

// Exactly eight digits of value < 10^8, leading zeros included.
void writeEightDigits(char* at, uint32_t value) {
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    writePair(at, high / 100);
    writePair(at + 2, high % 100);
    writePair(at + 4, low / 100);
    writePair(at + 6, low % 100);
}

// Characters '0' at the end of eight digits (8 when all are).
int trailingZeroDigits(const char* digits) {
    uint64_t word;
    std::memcpy(&word, digits, sizeof word);
    // The last digit is the word's top byte on a little-endian machine.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return std::countl_zero(word ^ kEightZeroDigits) / 8;
}

// Digits of value, 1 to 17, for 0 < value < 10^17: the bit width gives the
// count or one less (1233 / 4096 is just above log10 2).
int digitCount(uint64_t value) {
    const int estimate = static_cast<int>(std::bit_width(value)) * 1233 >> 12;
    return estimate + (value >= kPowersOfTen[static_cast<size_t>(estimate)] ? 1 : 0);
}

size_t writeSpecial(const char* spelling, size_t length, char* text) {
    std::memcpy(text, spelling, length);
    return length;
}

}  // namespace

size_t writeGeneralText(double value, char* text) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    bits &= ~(uint64_t{1} << 63);
    if (bits >= 0x7FF0000000000000u) {
        if (bits > 0x7FF0000000000000u) return writeSpecial("NaN", 3, text);
        return negative ? writeSpecial("-INF", 4, text) : writeSpecial("INF", 3, text);
    }
    char* at = text;
    if (negative) *at++ = '-';
    if (bits == 0) {
        *at = '0';
        return static_cast<size_t>(at + 1 - text);
    }

    const ShortestDecimal decimal = shortestDecimalOf(bits);
    const uint64_t significand = decimal.significand;
    const int count = digitCount(significand);
    // The decimal exponent of the first digit, as in d.ddd x 10^exponent.
    const int exponent = decimal.exponent + count - 1;

    // The significand right-aligned in seventeen places (leading zeros
    // before it), then zeros that the fixed-size copies may take; one 64-bit
    // division, as the first nine places fit 32 bits.
    char row[kWidth + 32];
    const auto firstNine = static_cast<uint32_t>(significand / kPowersOfTen[8]);
    const auto lastEight = static_cast<uint32_t>(significand - firstNine * kPowersOfTen[8]);
    row[0] = static_cast<char>('0' + firstNine / 100000000u);
    writeEightDigits(row + 1, firstNine % 100000000u);
    writeEightDigits(row + 9, lastEight);
    std::memcpy(row + kWidth, "00000000000000000000000000000000", 32);
    const int zerosAtEnd = trailingZeroDigits(row + 9);
    const int significant = count - (zerosAtEnd == 8 ? 8 + trailingZeroDigits(row + 1) : zerosAtEnd);
    const char* const digits = row + (kWidth - count);

    if (exponent >= kFixedFrom && exponent < kFixedBelow) {
        if (exponent < 0) {
            // "0.", then -exponent - 1 zeros, then the digits.
            std::memcpy(at, "0.000000", 8);
            char* first = at + 1 - exponent;
            std::memcpy(first, digits, 16);
            first[16] = digits[16];
            return static_cast<size_t>(first + significant - text);
        }
        // The integer part; past the significant digits the row holds zeros.
        const int integerDigits = exponent + 1;
        std::memcpy(at, digits, 8);
        if (significant <= integerDigits) return static_cast<size_t>(at + integerDigits - text);
        at[integerDigits] = '.';
        std::memcpy(at + integerDigits + 1, digits + integerDigits, 16);
        return static_cast<size_t>(at + significant + 1 - text);
    }

    at[0] = digits[0];
    at[1] = '.';
    std::memcpy(at + 2, digits + 1, 16);
    at += significant == 1 ? 1 : significant + 1;
    at[0] = 'e';
    at[1] = exponent < 0 ? '-' : '+';
    at += 2;
    uint32_t magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    if (magnitude >= 100) {
        *at++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    writePair(at, magnitude);
    return static_cast<size_t>(at + 2 - text);
}

}  // namespace tavhost
