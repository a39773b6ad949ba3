/*
 * Checks the boolean, hex and text parsers, by tables and by running through every nonzero 16-bit
 * unit. The boolean parser accepts any text and gives 0 for exactly "false". The hex parser stops
 * at the first unit that is no digit and leaves the value read so far. The text parsers copy units
 * unchanged.
 */
#include <string>

#include "parser_test_support.h"

namespace {

using parser_test::expectParses;
using parser_test::expectRejects;

TEST(BooleanParser, OnlyFalseIsFalse) {
    expectParses<uint32_t>(SDBooleanFromString, u"false", 0);
    // The last text ends in a unit whose low byte is zero, which would pass for a terminator if
    // only low bytes were compared.
    for (const char16_t* text : {u"true", u"", u"0", u"1", u"False", u"FALSE", u"false ", u" false", u"fals", u"falsee",
                                 u"f", u"false\u0100"}) {
        expectParses<uint32_t>(SDBooleanFromString, text, 1);
    }
}

TEST(HexBinaryParser, Table) {
    const auto parses = [](std::u16string_view text, uint32_t value) {
        expectParses<uint32_t>(SDHexBinaryFromString, text, value);
    };
    // The value expected beside the error is what the digits before the bad unit gave: "1g" leaves
    // 1, and "0x10" leaves 0.
    const auto rejects = [](std::u16string_view text, uint32_t partial) {
        expectRejects<uint32_t>(SDHexBinaryFromString, text, SDERR_BADCHAR, partial);
    };
    parses(u"ff", 255);
    parses(u"FF", 255);
    parses(u"", 0);
    parses(u"abc", 0xABC);  // an odd number of digits is fine
    parses(u"0123456789abcdefABCDEF", 0xEFABCDEF);
    // Each digit shifts the value by four bits, so the ninth pushes the leading 1 out.
    parses(u"123456789", 0x23456789);  // the last eight digits
    parses(u"deadBEEF", 0xDEADBEEF);
    rejects(u"0x10", 0);
    rejects(u"1g", 1);
    rejects(u"-1", 0);
    rejects(u" a", 0);
    rejects(u"a ", 0xA);
    rejects(u"12\uff21", 0x12);  // a fullwidth "A" is no digit
}

TEST(HexBinaryParser, EveryUnitThroughTheCharacterRule) {
    // Starts at 1, since a zero unit would end the text.
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        // The leading 1 tells the outcomes apart: "1a" gives 16 + 10 = 26, while a rejected unit
        // leaves 1.
        const SDChar text[] = {u'1', static_cast<SDChar>(unit), 0};
        uint32_t value = 0xA5A5A5A5;
        const SDResult result = SDHexBinaryFromString(text, &value);
        int digit = -1;
        if (unit >= u'0' && unit <= u'9') digit = static_cast<int>(unit - u'0');
        if (unit >= u'a' && unit <= u'f') digit = static_cast<int>(unit - u'a' + 10);
        if (unit >= u'A' && unit <= u'F') digit = static_cast<int>(unit - u'A' + 10);
        if (digit >= 0) {
            ASSERT_EQ(result, SD_OK) << unit;
            ASSERT_EQ(value, 16u + static_cast<uint32_t>(digit)) << unit;
        } else {
            ASSERT_EQ(result, SDERR_BADCHAR) << unit;
            ASSERT_EQ(value, 1u) << unit;
        }
    }
}

// The boolean compares units, not bytes: no unit other than those of
// "false" (in place) makes a false.
TEST(BooleanParser, EveryUnitInEveryPlace) {
    const std::u16string falseText = u"false";
    for (size_t place = 0; place < falseText.size(); ++place) {
        for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
            std::u16string text = falseText;
            text[place] = static_cast<char16_t>(unit);
            // Neither 0 nor 1, so a parser that stored nothing would be noticed.
            uint32_t value = 7;
            ASSERT_EQ(SDBooleanFromString(text.c_str(), &value), SD_OK);
            // False is expected once per place, when the unit put in is the one already there.
            ASSERT_EQ(value, text == falseText ? 0u : 1u) << place << " " << unit;
        }
    }
}

TEST(TextParser, CopiesEveryUnitAndTheTerminator) {
    for (const auto parse : {SDStringFromString, SDAnyUriFromString}) {
        SDChar buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(parse(u"", buffer), SD_OK);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[1], u'#');  // the terminator and nothing more

        // A surrogate pair, 0xFFFF and a space must all pass through untouched.
        const SDChar text[] = {u'a', 0xD83D, 0xDE00, 0xFFFF, u' ', 0};
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(parse(text, buffer), SD_OK);
        EXPECT_TRUE(std::equal(std::begin(text), std::end(text), buffer));
        // Five units and the terminator fill places 0 to 5, so place 6 must keep its filler. The
        // parser is given no capacity; the caller provides the room.
        EXPECT_EQ(buffer[6], u'#');
    }
}

}  // namespace
