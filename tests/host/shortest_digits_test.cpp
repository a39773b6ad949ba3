// The host's shortest digits writer against std::to_chars, byte for byte:
// the general format is defined as the text that to_chars gives, so every
// difference is a fault of ours. Edge cases first, then seeded random bit
// patterns and the short decimals that documents are full of.

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shortest_digits.h"

namespace {

uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string reference(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general).ptr);
}

std::string ours(double value) {
    char text[tavhost::kGeneralTextRoom];
    const size_t length = tavhost::writeGeneralText(value, text);
    return std::string(text, length);
}

// Compares every value (and its negation); stops at the first few
// differences so that a fault does not print a million lines.
void expectSameAsToChars(const std::vector<double>& values) {
    int reported = 0;
    for (double value : values) {
        for (double signed_ : {value, -value}) {
            const std::string expected = reference(signed_);
            const std::string written = ours(signed_);
            if (written == expected) continue;
            ADD_FAILURE() << "bits 0x" << std::hex << bitsOf(signed_) << ": ours \"" << written << "\", to_chars \""
                          << expected << "\"";
            if (++reported == 10) return;
        }
    }
}

// A value and the doubles on either side of it.
void addWithNeighbours(std::vector<double>& values, double value) {
    values.push_back(value);
    values.push_back(std::nextafter(value, 0.0));
    values.push_back(std::nextafter(value, HUGE_VAL));
}

double parsed(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(ShortestDigits, LiteralTexts) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {100, "100"},
        {123456, "123456"},
        {999999.5, "999999.5"},
        {1e6, "1e+06"},
        {1234567, "1.234567e+06"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-05, "1e-05"},
        {-2.5e-5, "-2.5e-05"},
        {0.30000000000000004, "0.30000000000000004"},
        {1.406595441945581e+17, "1.406595441945581e+17"},
        {1e21, "1e+21"},
        {1e100, "1e+100"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MIN, "-2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {2 * std::numeric_limits<double>::denorm_min(), "1e-323"},
        {10 * std::numeric_limits<double>::denorm_min(), "5e-323"},
        {9007199254740993.0, "9.007199254740992e+15"},
        // Exact ties between two shortest candidates go to the even one.
        {std::ldexp(1.0, 50) + 0.25, "1.1258999068426242e+15"},
        {std::ldexp(1.0, 50) + 0.75, "1.1258999068426248e+15"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {doubleOf(0xFFF0000000000001u), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(ours(c.value), c.text) << "bits 0x" << std::hex << bitsOf(c.value);
}

TEST(ShortestDigits, EdgeCasesMatchToChars) {
    std::vector<double> values = {0.0, DBL_MAX, DBL_MIN, DBL_EPSILON, doubleOf(0x000FFFFFFFFFFFFFu)};
    // The smallest subnormals, where the interval spans few decimals.
    for (uint64_t bits = 1; bits < 4096; ++bits) values.push_back(doubleOf(bits));
    for (int exponent = -1074; exponent <= 1023; ++exponent) addWithNeighbours(values, std::ldexp(1.0, exponent));
    for (int exponent = -324; exponent <= 308; ++exponent) {
        const double power = parsed("1e" + std::to_string(exponent));
        addWithNeighbours(values, power);
        // Where fixed turns into scientific, and where rounding carries into
        // a new leading digit (9.99...95 and the like).
        addWithNeighbours(values, 9.5 * power);
        addWithNeighbours(values, parsed("9.9999999999999995e" + std::to_string(exponent)));
        addWithNeighbours(values, parsed("1.2345678901234567e" + std::to_string(exponent)));
    }
    // Integers: every one up to 2^17, then around 2^53 where integers stop
    // being exact, and powers of ten times small factors beyond.
    for (int n = 0; n <= 1 << 17; ++n) values.push_back(n);
    for (int64_t delta = -1000; delta <= 1000; ++delta) {
        values.push_back(static_cast<double>((int64_t{1} << 53) + delta));
        values.push_back(static_cast<double>((int64_t{1} << 54) + delta));
    }
    for (int digits = 15; digits <= 23; ++digits) {
        for (int factor = 1; factor <= 99; ++factor) values.push_back(factor * std::pow(10.0, digits));
    }
    // Significands next to the ends of the binade at every binary exponent
    // of the range where ties and shorter neighbours show up.
    for (int exponent = -80; exponent <= 80; ++exponent) {
        for (uint64_t j = 0; j < 64; ++j) {
            values.push_back(std::ldexp(static_cast<double>((uint64_t{1} << 52) + j), exponent));
            values.push_back(std::ldexp(static_cast<double>((uint64_t{1} << 53) - 1 - j), exponent));
        }
    }
    // Floats widened: the float powers of two and their neighbours, the
    // float limits, and short float decimals.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float power = std::ldexp(1.0f, exponent);
        for (float f : {power, std::nextafter(power, 0.0f), std::nextafter(power, HUGE_VALF)}) values.push_back(f);
    }
    for (float f : {FLT_MAX, FLT_MIN, FLT_EPSILON, std::numeric_limits<float>::denorm_min()}) values.push_back(f);
    for (int n = 0; n < 100000; ++n) values.push_back(static_cast<float>(n) / 100.0f);
    expectSameAsToChars(values);
}

TEST(ShortestDigits, RandomBitPatternsMatchToChars) {
    std::mt19937_64 random(20261225);
    std::vector<double> values;
    values.reserve(1 << 20);
    // Four rounds of a million: every binary exponent, NaNs and subnormals
    // included, at their share of the bit patterns.
    for (int round = 0; round < 4; ++round) {
        values.clear();
        for (int i = 0; i < 1 << 20; ++i) values.push_back(doubleOf(random()));
        expectSameAsToChars(values);
        if (HasFailure()) return;
    }
    // Floats widened, whose doubles end in 29 zero bits.
    values.clear();
    for (int i = 0; i < 1 << 20; ++i) values.push_back(floatOf(static_cast<uint32_t>(random())));
    expectSameAsToChars(values);
}

// Sensor readings, prices, counts and short scientific values: what
// documents hold, read back from their text as a parser would.
TEST(ShortestDigits, ShortDecimalsMatchToChars) {
    constexpr long long kScales[] = {1, 10, 100, 1000, 10000, 100000};
    std::mt19937_64 random(4242);
    std::vector<double> values;
    char text[64];
    for (int i = 0; i < 1 << 20; ++i) {
        // Up to six integer digits and up to five decimals.
        const auto integer = static_cast<long long>(random() % 1000000);
        const int decimals = static_cast<int>(random() % 6);
        const auto fraction = static_cast<long long>(random() % 100000) % kScales[decimals];
        if (decimals == 0) {
            std::snprintf(text, sizeof text, "%lld", integer);
        } else {
            std::snprintf(text, sizeof text, "%lld.%0*lld", integer, decimals, fraction);
        }
        values.push_back(parsed(text));
        // Two to six significant digits in scientific notation.
        const auto mantissa = static_cast<long long>(random() % 100000);
        const int exponent = static_cast<int>(random() % 81) - 40;
        std::snprintf(text, sizeof text, "%lld.%llde%d", 1 + mantissa / 10000, mantissa % 10000, exponent);
        values.push_back(parsed(text));
    }
    expectSameAsToChars(values);
}

}  // namespace
