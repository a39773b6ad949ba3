#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "datatypes/converters.h"
#include "parser_test_support.h"

namespace {

using parser_test::expectParses;
using parser_test::expectRejects;
using parser_test::Parser;
using parser_test::widen;

TEST(IntegerParsers, SignedThirtyTwoBit) {
    for (const auto parse : {SDLongFromString, SDIntegerFromString, SDIntFromString}) {
        const auto parses = [&](const char* text, int32_t value) {
            SCOPED_TRACE(text);
            expectParses<int32_t>(parse, widen(text), value);
        };
        const auto rejects = [&](const char* text, int32_t partial) {
            SCOPED_TRACE(text);
            expectRejects<int32_t>(parse, widen(text), SDERR_BADCHAR, partial);
        };
        parses("0", 0);
        parses("-12", -12);
        parses("007", 7);
        parses("-0", 0);
        parses("", 0);
        parses("-", 0);
        parses("2147483647", 2147483647);
        parses("2147483648", std::numeric_limits<int32_t>::min());
        parses("-2147483648", std::numeric_limits<int32_t>::min());
        parses("4294967296", 0);
        parses("4294967297", 1);
        parses("000000000000000000000000000042", 42);
        parses("99999999999999999999", 1661992959);  // modulo 2^32
        rejects("+5", 0);
        rejects("-12x", 12);
        rejects(" 5", 0);
        rejects("5 ", 5);
        rejects("1.5", 1);
        rejects("--1", 0);
        rejects("1-", 1);
        rejects("-2147483648.", std::numeric_limits<int32_t>::min());  // partial wraps too, no sign
    }
}

TEST(IntegerParsers, UnsignedThirtyTwoBit) {
    for (const auto parse : {SDUnsignedLongFromString, SDUnsignedIntFromString}) {
        expectParses<uint32_t>(parse, u"4294967295", 0xFFFFFFFFu);
        expectParses<uint32_t>(parse, u"4294967296", 0u);
        expectParses<uint32_t>(parse, u"", 0u);
        expectRejects<uint32_t>(parse, u"-1", SDERR_BADCHAR, 0u);
        expectRejects<uint32_t>(parse, u"-", SDERR_BADCHAR, 0u);
        expectRejects<uint32_t>(parse, u"12a", SDERR_BADCHAR, 12u);
    }
}

TEST(IntegerParsers, NarrowWidthsWrap) {
    expectParses<int16_t>(SDShortFromString, u"32768", -32768);
    expectParses<int16_t>(SDShortFromString, u"-32768", -32768);
    expectParses<int16_t>(SDShortFromString, u"65536", 0);
    expectParses<int16_t>(SDShortFromString, u"65537", 1);
    expectRejects<int16_t>(SDShortFromString, u"-40000!", SDERR_BADCHAR, static_cast<int16_t>(40000 - 65536));
    expectParses<uint16_t>(SDUnsignedShortFromString, u"65535", 65535);
    expectParses<uint16_t>(SDUnsignedShortFromString, u"65536", 0);
    expectRejects<uint16_t>(SDUnsignedShortFromString, u"-0", SDERR_BADCHAR, 0);

    expectParses<int8_t>(SDByteFromString, u"128", -128);
    expectParses<int8_t>(SDByteFromString, u"-128", -128);
    expectParses<int8_t>(SDByteFromString, u"255", -1);
    expectParses<int8_t>(SDByteFromString, u"256", 0);
    expectParses<int8_t>(SDByteFromString, u"-255", 1);
    expectRejects<int8_t>(SDByteFromString, u"-200x", SDERR_BADCHAR, -56);
    expectParses<uint8_t>(SDUnsignedByteFromString, u"255", 255);
    expectParses<uint8_t>(SDUnsignedByteFromString, u"256", 0);
    expectParses<uint8_t>(SDUnsignedByteFromString, u"1000", 232);
    expectRejects<uint8_t>(SDUnsignedByteFromString, u"300 ", SDERR_BADCHAR, 44);
}

TEST(IntegerParsers, SixtyFourBit) {
    for (const auto parse : {SDNonNegativeIntegerFromString, SDPositiveIntegerFromString}) {
        expectParses<uint64_t>(parse, u"0", 0);
        expectParses<uint64_t>(parse, u"18446744073709551615", ~uint64_t{0});
        expectParses<uint64_t>(parse, u"18446744073709551616", 0);
        expectParses<uint64_t>(parse, u"18446744073709551617", 1);
        expectParses<uint64_t>(parse, u"4294967296", uint64_t{1} << 32);
        expectRejects<uint64_t>(parse, u"-1", SDERR_BADCHAR, 0);
        expectRejects<uint64_t>(parse, u"123456789012e3", SDERR_BADCHAR, 123456789012u);
    }
}

// Every value of the narrow kinds through its decimal text, with and
// without leading zeros.
template <typename Value>
void sweepWidth(Parser<Value> parse) {
    for (int64_t v = std::numeric_limits<Value>::min(); v <= std::numeric_limits<Value>::max(); ++v) {
        const std::string digits = std::to_string(v);
        const Value expected = static_cast<Value>(v);
        Value value{};
        ASSERT_EQ(parse(widen(digits).c_str(), &value), SD_OK) << digits;
        ASSERT_EQ(value, expected) << digits;
        const std::string padded = v < 0 ? "-000" + digits.substr(1) : "000" + digits;
        ASSERT_EQ(parse(widen(padded).c_str(), &value), SD_OK) << padded;
        ASSERT_EQ(value, expected) << padded;
    }
}

TEST(IntegerParsers, EveryNarrowValueThroughItsText) {
    sweepWidth<int16_t>(SDShortFromString);
    sweepWidth<uint16_t>(SDUnsignedShortFromString);
    sweepWidth<int8_t>(SDByteFromString);
    sweepWidth<uint8_t>(SDUnsignedByteFromString);
}

// Only the ten ASCII digits are digits, and "-" only at the start of a
// signed text; every other unit stops the scan where it stands.
TEST(IntegerParsers, EveryUnitThroughTheCharacterRule) {
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        const SDChar text[] = {u'7', static_cast<SDChar>(unit), 0};
        const SDChar leading[] = {static_cast<SDChar>(unit), u'7', 0};
        const bool digit = unit >= u'0' && unit <= u'9';
        int32_t signedValue = -1;
        uint64_t unsignedValue = 1;
        const SDResult signedResult = SDLongFromString(text, &signedValue);
        const SDResult unsignedResult = SDNonNegativeIntegerFromString(text, &unsignedValue);
        if (digit) {
            ASSERT_EQ(signedResult, SD_OK) << unit;
            ASSERT_EQ(signedValue, 70 + static_cast<int32_t>(unit - u'0')) << unit;
            ASSERT_EQ(unsignedResult, SD_OK) << unit;
        } else {
            ASSERT_EQ(signedResult, SDERR_BADCHAR) << unit;
            ASSERT_EQ(signedValue, 7) << unit;
            ASSERT_EQ(unsignedResult, SDERR_BADCHAR) << unit;
            ASSERT_EQ(unsignedValue, 7u) << unit;
        }
        const SDResult leadingResult = SDLongFromString(leading, &signedValue);
        if (digit) {
            ASSERT_EQ(leadingResult, SD_OK) << unit;
        } else if (unit == u'-') {
            ASSERT_EQ(leadingResult, SD_OK);
            ASSERT_EQ(signedValue, -7);
        } else {
            ASSERT_EQ(leadingResult, SDERR_BADCHAR) << unit;
            ASSERT_EQ(signedValue, 0) << unit;
        }
    }
}

TEST(IntegerParsers, SpanReadsOnlyItsPiece) {
    const std::u16string text = u"2024-12-31T";
    int32_t value = -1;
    EXPECT_EQ(tavsd::internal::parseInt32Span(text.data(), text.data() + 4, &value), SD_OK);
    EXPECT_EQ(value, 2024);
    EXPECT_EQ(tavsd::internal::parseInt32Span(text.data() + 4, text.data() + 7, &value), SD_OK);
    EXPECT_EQ(value, -12);
    EXPECT_EQ(tavsd::internal::parseInt32Span(text.data() + 8, text.data() + 11, &value), SDERR_BADCHAR);
    EXPECT_EQ(value, 31);
    EXPECT_EQ(tavsd::internal::parseInt32Span(text.data(), text.data(), &value), SD_OK);
    EXPECT_EQ(value, 0);
    // A zero inside the piece ends it, as it ends any text.
    const SDChar withZero[] = {u'4', u'2', 0, u'9'};
    EXPECT_EQ(tavsd::internal::parseInt32Span(withZero, withZero + 4, &value), SD_OK);
    EXPECT_EQ(value, 42);
    // No terminator after the piece: nothing beyond `last` is read.
    const std::u16string digits = u"123";
    std::unique_ptr<SDChar[]> exact(new SDChar[3]);
    std::copy(digits.begin(), digits.end(), exact.get());
    EXPECT_EQ(tavsd::internal::parseInt32Span(exact.get(), exact.get() + 3, &value), SD_OK);
    EXPECT_EQ(value, 123);
}

}  // namespace
