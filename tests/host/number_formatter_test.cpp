// The host layer's number formatter on its own: its objects, its flag and
// the ways it reports that it formatted nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <iterator>
#include <string>

#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

// Uses the stored length instead of stopping at the terminator, so a length that disagrees with
// the text shows up.
std::u16string textOf(const HostString& string) {
    return std::u16string(HostStringValue(&string), HostStringLength(&string));
}

// Gives each test an empty string and a live formatter. The string writes into the fixture's own
// array, whose 64 units include the terminator, so 63 units of text are the most it holds.
class NumberFormatter : public testing::Test {
protected:
    void SetUp() override {
        HostStringCreate(&string, room, kRoom);
        HostNumberFormatterCreate(&formatter);
    }
    void TearDown() override {
        HostNumberFormatterDestroy(&formatter);
        HostStringDestroy(&string);
    }
    // A nonzero `replace` overwrites the string and 0 appends to it. The result is 1 when the
    // number was formatted and 0 when not.
    int32_t format(double value, int32_t replace) {
        return HostFormatNumber(&formatter, value, HostNumberFormatGeneral(), replace, &string);
    }

    static constexpr uint32_t kRoom = 64;
    SDChar room[kRoom];
    HostString string;
    HostNumberFormatter formatter;
};

TEST_F(NumberFormatter, NewStringIsEmptyAndTerminated) {
    EXPECT_EQ(HostStringLength(&string), 0u);
    EXPECT_EQ(HostStringValue(&string)[0], 0);
}

TEST_F(NumberFormatter, ReplaceOrAppend) {
    ASSERT_EQ(format(1.5, 1), 1);
    ASSERT_EQ(format(-2e-7, 0), 1);
    EXPECT_EQ(textOf(string), u"1.5-2e-07");
    EXPECT_EQ(HostStringValue(&string)[HostStringLength(&string)], 0);
    ASSERT_EQ(format(100, 1), 1);
    EXPECT_EQ(textOf(string), u"100");
}

TEST_F(NumberFormatter, AppendThatWouldOverflowFormatsNothing) {
    ASSERT_EQ(format(-2.2250738585072014e-308, 1), 1);  // 24 units
    ASSERT_EQ(format(-2.2250738585072014e-308, 0), 1);  // 48
    EXPECT_EQ(format(-2.2250738585072014e-308, 0), 0);  // 72 would not fit 64 with the zero
    EXPECT_EQ(HostStringLength(&string), 48u);
    // The refused append left the string usable: 48 units and the 4 of "0.25" make 52.
    ASSERT_EQ(format(0.25, 0), 1);
    EXPECT_EQ(HostStringLength(&string), 52u);
}

TEST_F(NumberFormatter, UnknownFormatOrDeadFormatterFormatsNothing) {
    ASSERT_EQ(format(7, 1), 1);
    const SDChar other[] = u"F2";
    EXPECT_EQ(HostFormatNumber(&formatter, 8, other, 1, &string), 0);
    EXPECT_EQ(HostFormatNumber(&formatter, 8, nullptr, 1, &string), 0);
    // A copy at another address is accepted, so the format is known by its content and not by its
    // pointer.
    const SDChar generalCopy[] = u"G";
    EXPECT_EQ(HostFormatNumber(&formatter, 8, generalCopy, 0, &string), 1);
    EXPECT_EQ(textOf(string), u"78");

    // A destroyed formatter refuses to work and leaves the text alone until it is created again.
    // The new one is also what TearDown destroys.
    HostNumberFormatterDestroy(&formatter);
    EXPECT_EQ(format(9, 1), 0);
    EXPECT_EQ(textOf(string), u"78");
    HostNumberFormatterCreate(&formatter);
    EXPECT_EQ(format(9, 1), 1);
}

TEST_F(NumberFormatter, StringStaysWithinItsRoom) {
    SDChar small[6];
    // The marker value shows stray writes: the string is told of 5 units, so the sixth must keep
    // it.
    std::fill(std::begin(small), std::end(small), SDChar{0xBEEF});
    HostString tight;
    HostStringCreate(&tight, small, 5);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[1], 0xBEEF);
    EXPECT_EQ(HostFormatNumber(&formatter, 0.125, HostNumberFormatGeneral(), 1, &tight), 0);  // 5 units and a zero
    EXPECT_EQ(HostStringLength(&tight), 0u);
    // Four units and the zero fill the room of 5 exactly.
    EXPECT_EQ(HostFormatNumber(&formatter, 0.25, HostNumberFormatGeneral(), 1, &tight), 1);
    EXPECT_EQ(textOf(tight), u"0.25");
    EXPECT_EQ(small[5], 0xBEEF);

    // Makes the next call fail after leaving this text, which is cut to 4 units so that the zero
    // still fits.
    HostNumberFormatFailNext(1, u"123456789");
    EXPECT_EQ(HostFormatNumber(&formatter, 1, HostNumberFormatGeneral(), 1, &tight), 0);
    EXPECT_EQ(textOf(tight), u"1234");
    EXPECT_EQ(small[5], 0xBEEF);
    HostStringDestroy(&tight);
}

TEST_F(NumberFormatter, SeamFailureLeavesPartialTextCutToRoom) {
    ASSERT_EQ(format(3, 1), 1);
    // With no partial text given, the forced failure leaves the string as it was.
    HostNumberFormatFailNext(1, nullptr);
    EXPECT_EQ(format(4, 1), 0);
    EXPECT_EQ(textOf(string), u"3");

    const std::u16string tooLong(100, u'9');
    HostNumberFormatFailNext(1, tooLong.c_str());
    EXPECT_EQ(format(4, 1), 0);
    // Of the 64 units one goes to the terminator, so 63 of the 100 digits stay.
    EXPECT_EQ(textOf(string), tooLong.substr(0, 63));
    // The forced failure was for one call only, so this one succeeds and replaces the leftover
    // text.
    EXPECT_EQ(format(4, 1), 1);
    EXPECT_EQ(textOf(string), u"4");
}

TEST_F(NumberFormatter, IgnoresTheProcessLocale) {
    // German writes a decimal comma, so a formatter that followed the locale would give "1234,5".
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    const int32_t formatted = format(1234.5, 1);
    // The locale is reset before the assertion, because a failing ASSERT returns at once and would
    // leave it set for later tests.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(formatted, 1);
    EXPECT_EQ(textOf(string), u"1234.5");
}

}  // namespace
