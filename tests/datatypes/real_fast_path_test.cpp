// The double and float parsers' fast readings, and the parsers at every
// processor level, against their plain twins: the same result and value
// bytes for short decimals of every digit count, point place and sign, for
// the same texts with a strange unit anywhere, and for the forms the
// readings leave to the plain one, at every alignment of the text in its
// blocks with garbage after the terminator; and no read outside the blocks
// that hold the text, shown by texts at the edges of an inaccessible page.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/real_parsers.h"
#include "page_edge.h"
#include "reading_twins.h"
#include "test_text.h"

namespace {

using support::quoted;
using support::widen;

using Kind = support::ScalarKind;

const Kind kKinds[] = {
    {"double", tavsd::internal::Family::realDouble, tavsd::internal::parseDouble, sizeof(double)},
    {"float", tavsd::internal::Family::realFloat, tavsd::internal::parseFloat, sizeof(float)},
};

// Digits of every count from 1 to 17 (the readings take at most 15), with
// the point at every place or none, unsigned and with either sign.
std::vector<std::u16string> usualTexts() {
    std::vector<std::u16string> texts;
    for (const std::string pattern : {"12345678901234567", "99999999999999999", "00000000000000001"}) {
        for (std::size_t count = 1; count <= pattern.size(); ++count) {
            const std::string digits = pattern.substr(0, count);
            for (std::size_t point = 0; point <= count + 1; ++point) {
                const std::string number =
                    point > count ? digits : digits.substr(0, point) + "." + digits.substr(point);
                for (const char* sign : {"", "-", "+"}) texts.push_back(widen(sign + number));
            }
        }
    }
    return texts;
}

// Units that are no part of a short decimal where they stand: blanks,
// signs, a second point, exponent letters, the units just outside the
// digits, the letters of "inf", "nan" and "0x", digits of other scripts,
// units whose low byte is an ASCII digit, point or letter, and the largest.
constexpr char16_t kStrangers[] = {u' ',      u'\t',     u'-',      u'+',      u'.',      u'e',      u'E',
                                   u'/',      u':',      u'x',      u'i',      u'n',      u'p',      u'\u0660',
                                   u'\uFF10', u'\u0130', u'\u3039', u'\u8030', u'\u012E', u'\u0165', u'\uFFFF'};

// A few usual texts with a stranger in place of each unit, and after it.
std::vector<std::u16string> strangeTexts() {
    return support::withStrangers({u"0", u"-1", u"1.5", u"+0.25", u"99.99", u"-123.456", u"1234567.8901234"},
                                  {kStrangers, std::size(kStrangers)});
}

// Forms that the readings leave to the plain one, and their neighbours.
const char16_t* const kOtherForms[] = {u"",
                                       u"-",
                                       u"+",
                                       u".",
                                       u"-.",
                                       u"..5",
                                       u"1..",
                                       u"1e5",
                                       u"1E-3",
                                       u"1e",
                                       u"1e+",
                                       u".5e1",
                                       u" 1",
                                       u"1 ",
                                       u"inf",
                                       u"-nan",
                                       u"0x1p3",
                                       u"0x",
                                       u"1e400",
                                       u"1e-400",
                                       u"--1",
                                       u"+-1",
                                       u"1.2.3",
                                       u"1234567890123456",
                                       u"1.234567890123456",
                                       u"12345678901234567890",
                                       u"0.000000000000001",
                                       u"-0",
                                       u"-0.0",
                                       u"+.5",
                                       u"5.",
                                       u"-.5"};

bool agrees(const Kind& kind, const SDChar* text, std::u16string_view shown) {
    return support::scalarTwinsAgree<kKinds>(kind, text, shown);
}

// The text at each of the sixteen alignments of a unit in a 32-byte block,
// garbage before it and after its terminator (digits or points, which a
// reading must not take for text), through every kind.
bool agreesAtEveryAlignment(std::u16string_view text) {
    for (const SDChar filler : {u'7', u'.'}) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            alignas(32) SDChar area[80];
            for (SDChar& unit : area) unit = filler;
            std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
            area[offset + text.size()] = 0;
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, area + offset, text)) return false;
            }
        }
    }
    return true;
}

TEST(RealFastPath, AgreesWithThePlainReadingOnShortDecimals) {
    for (const std::u16string& text : usualTexts()) {
        if (!agreesAtEveryAlignment(text)) return;
    }
}

TEST(RealFastPath, AgreesWithThePlainReadingWithAStrangeUnitAnywhere) {
    for (const std::u16string& text : strangeTexts()) {
        if (!agreesAtEveryAlignment(text)) return;
    }
}

TEST(RealFastPath, AgreesWithThePlainReadingOnTheFormsItLeaves) {
    for (const char16_t* text : kOtherForms) {
        if (!agreesAtEveryAlignment(text)) return;
    }
}

// A zero inside the blocks that is no terminator of the text: before it,
// in the same block, and in the block before the text's.
TEST(RealFastPath, ZerosBeforeTheTextAreNoTerminator) {
    alignas(32) SDChar area[96];
    for (std::size_t offset = 0; offset < 32; ++offset) {
        for (const char16_t* text : {u"1.5", u"-0.25", u"12345.678", u"7"}) {
            const std::u16string_view shown = text;
            for (SDChar& unit : area) unit = 0;
            std::memcpy(area + offset, shown.data(), shown.size() * sizeof(SDChar));
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, area + offset, shown)) return;
            }
        }
    }
}

// Declining everything would agree as well: the short decimals must be the
// readings' own, and their values the correctly rounded ones.
TEST(RealFastPath, TakesShortDecimalsItself) {
    struct Row {
        const char16_t* text;
        double value;
    };
    const Row rows[] = {{u"0", 0.0},
                        {u"-0", -0.0},
                        {u"1.5", 1.5},
                        {u"-12.5", -12.5},
                        {u"+0.25", 0.25},
                        {u".5", 0.5},
                        {u"5.", 5.0},
                        {u"99.99", 99.99},
                        {u"0.1", 0.1},
                        {u"1000", 1000.0},
                        {u"0001.000", 1.0},
                        {u"123456789012345", 123456789012345.0},
                        {u"0.1234567890123", 0.1234567890123},
                        {u"-9.999999999999", -9.999999999999}};
    for (const tavsd::internal::ReadingRow& row : tavsd::internal::kReadings) {
        if (row.family != tavsd::internal::Family::realDouble || row.level == tavhost::ProcessorLevel::plain ||
            row.level > tavhost::detectedProcessorLevel()) {
            continue;
        }
        for (const Row& each : rows) {
            const std::u16string_view text = each.text;
            // Texts of up to 8 units at every alignment: every reading takes them.
            if (text.size() > 8) continue;
            for (std::size_t offset = 0; offset < 16; ++offset) {
                alignas(32) SDChar area[48] = {};
                std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
                double value = 1;
                SCOPED_TRACE(std::string(row.name) + " on " + quoted(text) + " at offset " + std::to_string(offset));
                ASSERT_EQ(row.read(area + offset, &value), SD_OK);
                EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(each.value));
            }
        }
        // The longest texts, from a block's start.
        for (const Row& each : rows) {
            alignas(32) SDChar area[32] = {};
            std::memcpy(area, each.text, std::u16string_view(each.text).size() * sizeof(SDChar));
            double value = 1;
            SCOPED_TRACE(std::string(row.name) + " on " + quoted(each.text));
            ASSERT_EQ(row.read(area, &value), SD_OK);
            EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(each.value));
        }
    }
}

// Texts whose terminator is the last unit of an accessible page, and texts
// that start the page after an inaccessible one: any read past the
// terminator's block, or before the first unit's block, faults.
TEST(RealFastPath, ReadsOnlyTheBlocksThatHoldTheText) {
    support::PageEdge edge;
    std::vector<std::u16string> texts;
    for (const char16_t* text :
         {u"0", u"-1.5", u"+0.25", u"99999.99", u"1234567.8901234", u"1e5", u"", u"-", u"12345678901234567890.5"}) {
        texts.push_back(text);
    }
    for (const std::u16string& text : texts) {
        for (std::size_t gap = 0; gap < 16; ++gap) {
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, edge.place(text, gap), text)) return;
                if (!agrees(kind, edge.place(text, gap, u'.'), text)) return;
            }
        }
        for (std::size_t skip = 0; skip < 16; ++skip) {
            for (const Kind& kind : kKinds) {
                if (!agrees(kind, edge.placeAtStart(text, skip), text)) return;
            }
        }
    }
}

}  // namespace
