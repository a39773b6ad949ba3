// The decimal integer parsers' fast readings (SSE2 and AVX-512), and the
// parsers at every processor level, against their plain twins, every width:
// the same result and the same value bytes for every digit count up to past
// the windows the readings take, with and without a sign, values that wrap,
// a unit that is no digit at each place, at every alignment of the text in
// its 16- and 64-byte blocks with garbage after the terminator; and no read
// outside the blocks that hold the text, shown by texts at the edges of an
// inaccessible page.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/integer_parsers.h"
#include "host/processor_level.h"
#include "page_edge.h"
#include "reading_twins.h"
#include "test_text.h"

namespace {

using support::quoted;
using support::widen;

using Kind = support::ScalarKind;

const Kind kKinds[] = {
    {"int32", tavsd::internal::Family::int32, tavsd::internal::parseInt32, sizeof(int32_t)},
    {"int16", tavsd::internal::Family::int16, tavsd::internal::parseInt16, sizeof(int16_t)},
    {"int8", tavsd::internal::Family::int8, tavsd::internal::parseInt8, sizeof(int8_t)},
    {"uint32", tavsd::internal::Family::uint32, tavsd::internal::parseUInt32, sizeof(uint32_t)},
    {"uint16", tavsd::internal::Family::uint16, tavsd::internal::parseUInt16, sizeof(uint16_t)},
    {"uint8", tavsd::internal::Family::uint8, tavsd::internal::parseUInt8, sizeof(uint8_t)},
    {"uint64", tavsd::internal::Family::uint64, tavsd::internal::parseUInt64, sizeof(uint64_t)},
};

// Digits of every count from 0 to 18 (the path takes at most 15), in
// several patterns, among them the values at which each width wraps.
std::vector<std::u16string> digitTexts() {
    std::vector<std::u16string> texts;
    const std::string patterns[] = {"123456789012345678", "999999999999999999", "000000000000000001",
                                    "908070605040302010"};
    for (const std::string& pattern : patterns) {
        for (std::size_t count = 0; count <= pattern.size(); ++count) texts.push_back(widen(pattern.substr(0, count)));
    }
    for (const char* edge : {"127", "128", "255", "256", "32767", "32768", "65535", "65536", "2147483647", "2147483648",
                             "4294967295", "4294967296", "9999999999", "10000000000", "999999999999999",
                             "1000000000000000", "18446744073709551615", "18446744073709551616"}) {
        texts.push_back(widen(edge));
    }
    return texts;
}

// The usual texts and their signed forms.
std::vector<std::u16string> usualTexts() {
    std::vector<std::u16string> texts;
    for (const std::u16string& digits : digitTexts()) {
        texts.push_back(digits);
        texts.push_back(u"-" + digits);
    }
    return texts;
}

// Units that are no digit, or no part of a usual text where they stand:
// signs, blanks, the units just outside the digits, digits of other
// scripts, units whose low byte is an ASCII digit, and the largest unit.
constexpr char16_t kStrangers[] = {u'-',      u'+',      u' ',      u'.',      u'/',      u':',     u'x',
                                   u'\u0660', u'\uFF10', u'\u0130', u'\u3039', u'\u8030', u'\uFFFF'};

// Every usual text of up to 16 units with a stranger in place of each unit,
// and after it.
std::vector<std::u16string> strangeTexts() {
    std::vector<std::u16string> texts;
    for (const std::u16string& text : usualTexts()) {
        if (text.size() <= 16) texts.push_back(text);
    }
    return support::withStrangers(texts, {kStrangers, std::size(kStrangers)});
}

bool agrees(const Kind& kind, const SDChar* text, std::u16string_view shown) {
    return support::scalarTwinsAgree<kKinds>(kind, text, shown);
}

// Places of a unit in a 64-byte block, which hold every place in a 16-byte
// one.
constexpr std::size_t kAlignments = 32;

// The text at each place of a unit in a 64-byte block, garbage before it
// and digits after its terminator, through every kind; a text that reaches
// past the block after its first one is among them.
bool agreesAtEveryAlignment(std::u16string_view text) {
    for (std::size_t offset = 0; offset < kAlignments; ++offset) {
        alignas(64) SDChar area[128];
        for (SDChar& unit : area) unit = u'7';
        std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
        area[offset + text.size()] = 0;
        for (const Kind& kind : kKinds) {
            if (!agrees(kind, area + offset, text)) return false;
        }
    }
    return true;
}

TEST(IntegerFastPath, AgreesWithThePlainReadingOnTheUsualTexts) {
    for (const std::u16string& text : usualTexts()) {
        if (!agreesAtEveryAlignment(text)) return;
    }
    for (const char16_t* text : {u"", u"-", u"--", u"-0", u"0", u"00"}) {
        if (!agreesAtEveryAlignment(text)) return;
    }
    // Digits that fill the two 64-byte blocks and go on.
    for (const std::size_t count : {31u, 32u, 33u, 62u, 63u, 64u, 65u, 90u}) {
        if (!agreesAtEveryAlignment(std::u16string(count, u'1'))) return;
    }
}

TEST(IntegerFastPath, AgreesWithThePlainReadingWithAStrangeUnitAnywhere) {
    for (const std::u16string& text : strangeTexts()) {
        if (!agreesAtEveryAlignment(text)) return;
    }
}

// A zero inside the blocks that is no terminator of the text: before it,
// in the same block, and in the block before the text's.
TEST(IntegerFastPath, ZerosBeforeTheTextAreNoTerminator) {
    alignas(64) SDChar area[96];
    for (std::size_t offset = 0; offset < 2 * kAlignments; ++offset) {
        for (const std::u16string& text : usualTexts()) {
            if (offset + text.size() + 1 > 96) continue;
            for (SDChar& unit : area) unit = 0;
            std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, area + offset, text)) return;
            }
        }
    }
}

// Declining everything would agree as well: the usual texts must be the
// path's own.
TEST(IntegerFastPath, TakesTheUsualTextsItself) {
#if !defined(__SSE2__)
    GTEST_SKIP() << "the fast path needs SSE2";
#endif
    struct Row {
        const char16_t* text;
        uint64_t magnitude;
        bool negative;
    };
    const Row rows[] = {{u"0", 0, false},
                        {u"-7", 7, true},
                        {u"2147483647", 2147483647, false},
                        {u"-2147483648", 2147483648u, true},
                        {u"4294967296", 4294967296u, false},
                        {u"0000000042", 42, false},
                        {u"1234567", 1234567, false},
                        {u"-99999999999", 99999999999u, true}};
    for (const Row& row : rows) {
        const std::u16string_view text = row.text;
        // Texts of up to 12 units at every alignment.
        for (std::size_t offset = 0; offset < 8; ++offset) {
            alignas(16) SDChar area[32] = {};
            std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
            const tavsd::internal::UsualDecimal read = tavsd::internal::readUsualDecimal(area + offset, true);
            SCOPED_TRACE(quoted(text) + " at offset " + std::to_string(offset));
            EXPECT_TRUE(read.read);
            EXPECT_EQ(read.magnitude, row.magnitude);
            EXPECT_EQ(read.negative, row.negative);
        }
    }
    // The longest texts it takes, and texts it leaves to the plain reading.
    alignas(16) SDChar longest[16] = {u'9', u'9', u'9', u'9', u'9', u'9', u'9', u'9',
                                      u'9', u'9', u'9', u'9', u'9', u'9', u'9', 0};
    EXPECT_TRUE(tavsd::internal::readUsualDecimal(longest, false).read);
    EXPECT_EQ(tavsd::internal::readUsualDecimal(longest, false).magnitude, 999999999999999u);
    for (const char16_t* declined : {u"", u"-", u"-1", u"1 ", u"+1", u"\u0661"}) {
        alignas(16) SDChar area[8] = {};
        std::memcpy(area, declined, std::u16string_view(declined).size() * sizeof(SDChar));
        EXPECT_FALSE(tavsd::internal::readUsualDecimal(area, false).read) << quoted(declined);
    }
}

// The same for the AVX-512 reading, which takes every text of up to 16
// digits that ends in the 64-byte block after its first one.
TEST(IntegerFastPath, TheWideReadingTakesTheUsualTextsItself) {
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "the processor runs no AVX-512 reading";
    }
    struct Row {
        const char16_t* text;
        uint64_t magnitude;
        bool negative;
    };
    const Row rows[] = {{u"0", 0, false},
                        {u"-7", 7, true},
                        {u"45", 45, false},
                        {u"2147483647", 2147483647, false},
                        {u"-2147483648", 2147483648u, true},
                        {u"0000000042", 42, false},
                        {u"-99999999999", 99999999999u, true},
                        {u"1234567890123456", 1234567890123456u, false},
                        {u"-9999999999999999", 9999999999999999u, true}};
    for (const Row& row : rows) {
        const std::u16string_view text = row.text;
        for (std::size_t offset = 0; offset < kAlignments; ++offset) {
            alignas(64) SDChar area[96];
            for (SDChar& unit : area) unit = u'3';
            std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
            area[offset + text.size()] = 0;
            const tavsd::internal::UsualDecimal read = tavsd::internal::readUsualDecimal_avx512(area + offset, true);
            SCOPED_TRACE(quoted(text) + " at offset " + std::to_string(offset));
            EXPECT_TRUE(read.read);
            EXPECT_EQ(read.magnitude, row.magnitude);
            EXPECT_EQ(read.negative, row.negative);
        }
    }
    // Unsigned kinds take no sign; 17 digits, a text past the second block
    // and the strangers go to the plain reading.
    const std::u16string beyond(70, u'1');
    for (const std::u16string_view declined :
         {std::u16string_view(u""), std::u16string_view(u"-"), std::u16string_view(u"-1"), std::u16string_view(u"1 "),
          std::u16string_view(u"+1"), std::u16string_view(u"\u0661"), std::u16string_view(u"12345678901234567"),
          std::u16string_view(beyond)}) {
        alignas(64) SDChar area[96] = {};
        std::memcpy(area, declined.data(), declined.size() * sizeof(SDChar));
        EXPECT_FALSE(tavsd::internal::readUsualDecimal_avx512(area, false).read) << quoted(declined);
    }
}

// Texts whose terminator is the last unit of an accessible page, and texts
// that start the page after an inaccessible one: any read past the
// terminator's block, or before the first unit's block, faults.
TEST(IntegerFastPath, ReadsOnlyTheBlocksThatHoldTheText) {
    support::PageEdge edge;
    std::vector<std::u16string> texts = usualTexts();
    for (const char16_t* other : {u"", u"-", u"1x", u"-12345678901234567890123"}) texts.push_back(other);
    for (const std::size_t count : {31u, 32u, 33u, 63u, 64u, 70u}) texts.push_back(std::u16string(count, u'2'));
    for (const std::u16string& text : texts) {
        for (std::size_t gap = 0; gap < kAlignments; ++gap) {
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, edge.place(text, gap), text)) return;
            }
        }
        for (std::size_t skip = 0; skip < kAlignments; ++skip) {
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, edge.placeAtStart(text, skip), text)) return;
            }
        }
    }
}

}  // namespace
