/*
 * Checks the text that SDDoubleToString and SDFloatToString write for fixed values, NaN and
 * infinities, random bit patterns, tight buffers and forced host failures. Fixed cases go through
 * expectFormats or expectTooSmall, which look at the guard units of an Output; bulk doubles go
 * through expectRoundTrip, which formats, compares with expectedText and then reads the text back
 * with strtod_l. The failure tests arm HostNumberFormatFailNext before converting, and their
 * fixture disarms it afterwards so that no armed failure reaches another test.
 */
#include <locale.h>
#include <cfloat>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "double_checks.h"
#include "formatter_checks.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

using namespace formatter_checks;
using namespace double_checks;

namespace {

// strtod in the "C" locale, whatever the process locale is.
double readBack(const std::string& text, size_t* consumed) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    *consumed = static_cast<size_t>(end - text.c_str());
    return value;
}

// Digits from the first nonzero one to the last nonzero one of the mantissa.
size_t significantDigits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c == 'e') break;
        // Drops leading zeros, the sign and the point but keeps zeros between digits; the loop
        // after it drops trailing ones. So "-2.5e-05" gives "25" and 2, "100" gives 1, and "0"
        // gives 0.
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits.size();
}

std::string formatDouble(double value) {
    Output out(80);
    EXPECT_EQ(SDDoubleToString(&value, &out.ref), SD_OK);
    EXPECT_EQ(out.buffer[out.ref.length], 0);
    return narrow(out.buffer.data(), out.ref.length);
}

// The text is the general format, reads back as the very same double, and
// one significant digit fewer (correctly rounded) would not.
void expectRoundTrip(double value) {
    SCOPED_TRACE(testing::Message() << std::hex << "bits 0x" << bitsOf(value));
    const std::string text = formatDouble(value);
    ASSERT_EQ(text, expectedText(value));
    // A NaN's sign and payload are not in the text, so its bits cannot come back; the comparison
    // of texts is all there is to check.
    if (std::isnan(value)) return;
    size_t consumed = 0;
    const double back = readBack(text, &consumed);
    ASSERT_EQ(consumed, text.size()) << text;
    // Bits rather than values, because -0.0 == 0.0 would hide a lost minus sign.
    ASSERT_EQ(bitsOf(back), bitsOf(value)) << text;
    const size_t digits = significantDigits(text);
    // With one digit there is none to drop, and the precision below would be -1, which printf
    // takes as no precision at all. Infinity has no digits to shorten.
    if (std::isinf(value) || digits < 2) return;
    char shorter[64];
    // %e writes one digit before the point, so a precision of digits - 2 gives one digit fewer
    // than the text: 1.5 has 2 digits, precision 0, and becomes "2e+00", which reads back as 2.
    std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits) - 2, value);
    ASSERT_NE(readBack(shorter, &consumed), value) << text << " is not the shortest: " << shorter;
}

void expectDoubleText(double value, std::string_view text) {
    // The first call gives exactly text plus terminator, the second the whole 80-unit array; short
    // texts thereby take both ways through the converter, below 25 units and from 25 on.
    expectFormats(SDDoubleToString, value, text);
    expectFormats(SDDoubleToString, value, text, 80);
}

TEST(DoubleFormatter, GeneralLayout) {
    expectDoubleText(0.0, "0");
    expectDoubleText(-0.0, "-0");
    expectDoubleText(1.5, "1.5");
    expectDoubleText(100, "100");
    expectDoubleText(123456, "123456");
    // The exponent decides the layout: 123456 has exponent 5 and stays fixed, 1234567 has 6 and
    // turns scientific; at the small end 0.0001 (-4) stays fixed and 1e-05 does not.
    expectDoubleText(1234567, "1.234567e+06");
    expectDoubleText(0.0001, "0.0001");
    expectDoubleText(1e-05, "1e-05");
    expectDoubleText(0.1, "0.1");
    expectDoubleText(-2.5e-5, "-2.5e-05");
    expectDoubleText(1.406595441945581e+17, "1.406595441945581e+17");
    expectDoubleText(1e21, "1e+21");
    expectDoubleText(1.0 / 3, "0.3333333333333333");
    expectDoubleText(DBL_MAX, "1.7976931348623157e+308");
    expectDoubleText(-DBL_MIN, "-2.2250738585072014e-308");
    expectDoubleText(std::numeric_limits<double>::denorm_min(), "5e-324");
}

TEST(DoubleFormatter, NonFiniteValuesUseSchemaSpellings) {
    expectDoubleText(std::numeric_limits<double>::infinity(), "INF");
    expectDoubleText(-std::numeric_limits<double>::infinity(), "-INF");
    for (uint64_t bits : {0x7FF8000000000000u, 0xFFF8000000000000u, 0x7FF0000000000001u, 0x7FF4000000000000u,
                          0xFFFFFFFFFFFFFFFFu, 0x7FFFFFFFFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << std::hex << "bits 0x" << bits);
        expectDoubleText(doubleOf(bits), "NaN");
    }
}

// Text and terminator must fit; otherwise nothing is written and length is
// the text's length.
TEST(DoubleFormatter, CapacityMustHoldTextAndTerminator) {
    for (double value : {0.0, -0.0, 1.5, -DBL_MIN, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        const std::string text = expectedText(value);
        const auto length = static_cast<uint32_t>(text.size());
        SCOPED_TRACE(text);
        // Below 25 units the text goes through a room of the converter's own.
        for (uint32_t capacity : {length + 1, 24u, 25u}) {
            // For -DBL_MIN the text is 24 units long, so 24 is skipped here and checked as too
            // small below, while 25 is the exact fit.
            if (capacity > length) expectFormats(SDDoubleToString, value, text, capacity);
        }
        expectTooSmall(SDDoubleToString, value, length, length);
        expectTooSmall(SDDoubleToString, value, 0, length);
        const float narrowed = static_cast<float>(value);
        // The length can differ from the double's: -DBL_MIN is too small for a float and narrows
        // to -0.0f, whose text "-0" has 2 units.
        const auto floatLength = static_cast<uint32_t>(expectedText(narrowed).size());
        expectTooSmall(SDFloatToString, narrowed, floatLength, floatLength);
    }
}

TEST(DoubleFormatter, RoundTripsShortestOverManyDoubles) {
    std::vector<double> values = {DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  DBL_EPSILON,
                                  1.0,
                                  -1.0,
                                  9007199254740993.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  doubleOf(0x000FFFFFFFFFFFFFu)};
    // These are the powers of ten whose nearest double is finite and nonzero: 1e-324 would read as
    // 0 and 1e309 as infinity.
    for (int exponent = -323; exponent <= 308; ++exponent) {
        size_t consumed = 0;
        const double power = readBack("1e" + std::to_string(exponent), &consumed);
        for (double value : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)}) {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    std::mt19937_64 random(7331);
    for (int i = 0; i < 200000; ++i) values.push_back(doubleOf(random()));
    for (int i = 0; i < 20000; ++i) values.push_back(doubleOf(random() & 0x800FFFFFFFFFFFFFu));  // subnormal
    // Shifting by 11 to 63 leaves 1 to 53 bits, so the cast to double is exact and integers of
    // many lengths come up.
    for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(random() >> (11 + random() % 53)));
    for (double value : values) {
        expectRoundTrip(value);
        // An ASSERT inside expectRoundTrip leaves just that function, so this is what stops the
        // loop at the first bad value.
        if (HasFailure()) return;
    }
}

TEST(FloatFormatter, FormatsTheWidenedDouble) {
    expectFormats(SDFloatToString, 1.5f, "1.5");
    expectFormats(SDFloatToString, 0.1f, "0.10000000149011612");
    expectFormats(SDFloatToString, FLT_MAX, "3.4028234663852886e+38");
    expectFormats(SDFloatToString, -0.0f, "-0");
    expectFormats(SDFloatToString, std::numeric_limits<float>::infinity(), "INF");
    expectFormats(SDFloatToString, floatOf(0xFFC00001u), "NaN");

    std::mt19937 random(99);
    for (int i = 0; i < 100000; ++i) {
        const float value = floatOf(static_cast<uint32_t>(random()));
        SCOPED_TRACE(testing::Message() << "float " << value);
        Output fromFloat(80);
        ASSERT_EQ(SDFloatToString(&value, &fromFloat.ref), SD_OK);
        ASSERT_EQ(narrow(fromFloat.buffer.data(), fromFloat.ref.length), expectedText(static_cast<double>(value)));
    }
}

// The seam of the host formatter makes the next formats fail, leaving a
// chosen partial text in the host's string.
class DoubleFormatterFailure : public testing::Test {
protected:
    void TearDown() override { HostNumberFormatFailNext(0, nullptr); }
};

TEST_F(DoubleFormatterFailure, EmptyStringGivesEmptyText) {
    const double value = 1.5;
    for (uint32_t capacity : {1u, 24u, 25u, 80u}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity);
        HostNumberFormatFailNext(1, nullptr);
        Output out(capacity);
        EXPECT_EQ(SDDoubleToString(&value, &out.ref), SDERR_NUMBERFORMAT);
        EXPECT_EQ(out.ref.length, 0u);
        EXPECT_EQ(out.buffer[0], 0);
        EXPECT_EQ(out.buffer[1], kGuard);
        // "1.5" needs 4 units with its terminator, so a capacity of 1 is raised for this check.
        expectFormats(SDDoubleToString, value, "1.5", capacity < 4 ? 4 : capacity);
    }
}

TEST_F(DoubleFormatterFailure, PartialTextIsCopiedWhenItFits) {
    const double value = 2.0;
    for (uint32_t capacity : {5u, 80u}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity);
        // The forced text differs from "2", the value's own, so its arrival proves that the host's
        // string was copied. It needs 5 units with the terminator, which makes 5 the exact fit.
        HostNumberFormatFailNext(1, u"12.5");
        Output roomy(capacity);
        EXPECT_EQ(SDDoubleToString(&value, &roomy.ref), SDERR_NUMBERFORMAT);
        EXPECT_EQ(roomy.ref.length, 4u);
        EXPECT_EQ(narrow(roomy.buffer.data(), 5), std::string("12.5") + '\0');
        EXPECT_EQ(roomy.buffer[5], kGuard);
    }

    // Too long for the buffer: the failure still wins, and nothing is written.
    HostNumberFormatFailNext(1, u"12.5");
    Output tight(4);
    EXPECT_EQ(SDDoubleToString(&value, &tight.ref), SDERR_NUMBERFORMAT);
    EXPECT_EQ(tight.ref.length, 4u);
    EXPECT_TRUE(tight.untouched());
}

TEST_F(DoubleFormatterFailure, EachRequestedFailureIsReportedOnce) {
    const float value = 0.5f;
    HostNumberFormatFailNext(2, u"x");
    for (int i = 0; i < 2; ++i) {
        Output out(80);
        EXPECT_EQ(SDFloatToString(&value, &out.ref), SDERR_NUMBERFORMAT);
        EXPECT_EQ(out.ref.length, 1u);
    }
    expectFormats(SDFloatToString, value, "0.5");

    // A count of 0 cancels the five armed failures, which is what TearDown relies on.
    HostNumberFormatFailNext(5, nullptr);
    HostNumberFormatFailNext(0, nullptr);
    expectFormats(SDFloatToString, value, "0.5");
}

}  // namespace
