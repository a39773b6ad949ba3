// The short general text against the general text writer: wherever it gives
// a text, the text is the writer's, character for character, and it gives
// one for every value whose text is a short fixed-point decimal, so the
// common values do not fall through to the long way unnoticed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "short_general_text.h"
#include "shortest_digits.h"

namespace {

std::string general(double value) {
    char text[tavhost::kGeneralTextRoom];
    return std::string(text, tavhost::writeGeneralText(value, text));
}

// The short text, or "" when it declines. The bytes past the text must be
// zero: they become the terminator and must not show.
std::string shortText(double value) {
    const tavhost::ShortText text = tavhost::shortGeneralText(value);
    char bytes[8];
    std::memcpy(bytes, &text.characters, sizeof bytes);
    for (uint32_t i = text.count; i < 8; ++i) {
        if (bytes[i] != 0) return "nonzero byte " + std::to_string(i) + " past the text";
    }
    return std::string(bytes, text.count);
}

bool isShortFixed(const std::string& text) {
    return text.size() <= tavhost::kShortTextLimit && text.find_first_of("eNI") == std::string::npos &&
           (text.find('.') == std::string::npos || text.size() - text.find('.') <= 5);
}

// Stops at the first few differences.
class Checker {
public:
    void operator()(double value) {
        for (const double signed_ : {value, -value}) {
            const std::string expected = general(signed_);
            const std::string written = shortText(signed_);
            const bool agrees = written.empty() ? !isShortFixed(expected) : written == expected;
            if (agrees || reported_ == 10) continue;
            ++reported_;
            uint64_t bits;
            std::memcpy(&bits, &signed_, sizeof bits);
            ADD_FAILURE() << "bits 0x" << std::hex << bits << ": short \"" << written << "\", general \"" << expected
                          << "\"";
        }
    }

private:
    int reported_ = 0;
};

TEST(ShortGeneralText, LiteralTexts) {
    const struct {
        double value;
        const char* text;  // "" where the long way must take it
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1, "1"},
        {-1, "-1"},
        {0.5, "0.5"},
        {3.14, "3.14"},
        {0.001, "0.001"},
        {0.0001, "0.0001"},
        {99999.99, "99999.99"},
        {-9999.99, "-9999.99"},
        {999999, "999999"},
        {-999999, "-999999"},
        {123456.7, "123456.7"},
        {-123456.7, ""},  // nine characters
        {1234.5678, ""},  // nine characters
        {0.00011, ""},    // five decimals
        {9.9999e-5, ""},  // scientific
        {1e6, ""},        // scientific
        {0.1 + 0.2, ""},  // seventeen digits
        {std::nextafter(0.5, 1.0), ""},
        {std::numeric_limits<double>::denorm_min(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shortText(c.value), c.text) << c.value;
}

// Every multiple of 10^-4 up to 100, random ones up to 10^6, and every whole
// number up to 10^6, with the doubles on either side, whose intervals just
// miss them.
TEST(ShortGeneralText, ShortDecimalsAndTheirNeighbours) {
    Checker check;
    std::mt19937_64 random(0x10000);
    for (int64_t i = 0; i < 2'000'000; ++i) {
        const int64_t m = i < 1'000'000 ? i : static_cast<int64_t>(random() % 10'000'000'000);
        const double value = static_cast<double>(m) / 1e4;
        check(value);
        check(std::nextafter(value, 0.0));
        check(std::nextafter(value, HUGE_VAL));
    }
    for (int64_t n = 100; n <= 1'000'000; ++n) {
        const auto value = static_cast<double>(n);
        check(value);
        check(std::nextafter(value, 0.0));
        check(std::nextafter(value, HUGE_VAL));
    }
}

TEST(ShortGeneralText, RandomValuesAgree) {
    std::mt19937_64 random(0x5707);
    Checker check;
    for (int i = 0; i < 1 << 21; ++i) {
        // Any bit pattern, and values of the short range's magnitudes.
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        check(value);
        check(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 64) - 85));
    }
}

}  // namespace
