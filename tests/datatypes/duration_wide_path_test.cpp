// The duration parser's wide reading, and the parser at every processor
// level, against its plain twin: the same result and the same record, byte
// for byte, on every field set with and without "T", both signs, every digit count up to past the wide reading's
// limits, fractions of every length; on every text one edit away from those;
// at every alignment of a 64-byte block, with garbage after the terminator; and no read past
// the aligned block that holds the terminator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "page_edge.h"
#include "reading_twins.h"
#include "temporal_checks.h"
#include "text_edits.h"

namespace {

// A generated text and whether the wide reading must take it itself.
struct UsualText {
    std::u16string text;
    bool wide;
};

constexpr std::u16string_view kDigits = u"98765432101234567890";

// `count` digits, starting at a different place of kDigits for each `seed`.
std::u16string digitsOf(std::size_t count, std::size_t seed) {
    std::u16string digits;
    for (std::size_t i = 0; i < count; ++i) digits += kDigits[(seed + i) % kDigits.size()];
    return digits;
}

// The seconds' forms: integer digits, then nothing, a point alone, or a
// point and fraction digits, up to past what the wide reading takes.
struct SecondsShape {
    std::size_t integer;
    bool point;
    std::size_t fraction;
};
std::vector<SecondsShape> secondsShapes() {
    std::vector<SecondsShape> shapes;
    for (std::size_t integer = 0; integer <= 10; ++integer) {
        shapes.push_back({integer, false, 0});
        for (std::size_t fraction = 0; fraction <= 17; ++fraction) shapes.push_back({integer, true, fraction});
    }
    for (const std::size_t integer : {15u, 16u, 17u}) shapes.push_back({integer, false, 0});
    return shapes;
}

// Texts that documents write: for each field set (years, months, days, "T",
// hours, minutes, seconds, in that order), sign and shape, the integer
// fields take 0 to 10 digits in turn and the seconds every shape.
std::vector<UsualText> usualTexts() {
    static constexpr char16_t kDesignators[] = u"YMDTHMS";
    std::vector<UsualText> texts;
    const std::vector<SecondsShape> shapes = secondsShapes();
    for (unsigned set = 0; set < 128; ++set) {
        for (const char16_t* sign : {u"", u"-"}) {
            const std::size_t variants = (set & 64) != 0 ? shapes.size() : 11;
            for (std::size_t variant = 0; variant < variants; ++variant) {
                std::u16string text = std::u16string(sign) + u"P";
                bool wide = true;
                uint64_t secondsValue = 0;
                for (unsigned field = 0; field < 7; ++field) {
                    if ((set & (1u << field)) == 0) continue;
                    if (field == 6) {
                        const SecondsShape& shape = shapes[variant];
                        const std::u16string integer = digitsOf(shape.integer, variant);
                        const std::u16string fraction = digitsOf(shape.fraction, variant + 3);
                        text += integer;
                        if (shape.point) text += u"." + fraction;
                        for (const char16_t digit : integer + fraction)
                            secondsValue = secondsValue * 10 + (digit - u'0');
                        wide &= shape.integer + shape.fraction <= 16 && secondsValue < (uint64_t{1} << 53);
                    } else if (field != 3) {
                        const std::size_t count = (variant + field) % 11;
                        text += digitsOf(count, variant + field);
                        wide &= count <= 8;
                    }
                    text += kDesignators[field];
                }
                // At most eight aligned blocks of text, the terminator included.
                texts.push_back({text, wide && text.size() < 64});
            }
        }
    }
    return texts;
}

// One text per field set and sign, each with other digit counts: the
// bases of the texts one edit away.
std::vector<std::u16string> editBases() {
    std::vector<std::u16string> bases;
    const std::vector<UsualText> texts = usualTexts();
    for (std::size_t i = 0; i < texts.size(); i += 97) bases.push_back(texts[i].text);
    for (const char16_t* text : {u"P1Y2M3DT4H5M6.5S", u"-P12DT0.000000001S", u"PT", u"P", u"P1M1M", u"P1D5M"}) {
        bases.push_back(text);
    }
    return bases;
}

// Units that a duration holds, units that resemble them, units whose low
// byte is one of them, and the terminator.
constexpr std::u16string_view kEditUnits = u"09YMDTHSP.-+ ymtpse,\u0660\uFF01\uFF10\u0159\u0130\u00D9\u8000\u0000";

// The parser at every processor level and the wide reading against the
// plain twin (support::twinsAgree).
bool agrees(const SDChar* text, std::u16string_view original) {
    static const std::vector<support::ReadingPath> paths =
        support::readingPaths(tavsd::internal::Family::duration, tavsd::internal::parseDuration);
    // The same garbage for both: a record is compared whole, byte for byte.
    const support::TwinRecords records{sizeof(SDDuration), 0xA5, 0xA5, [](const void* record) {
                                           return testing::PrintToString(*static_cast<const SDDuration*>(record));
                                       }};
    return support::allTwinsAgree(paths, tavsd::internal::parseDuration_plain, text, original, records);
}

// The text at each of the 32 alignments of a 64-byte block (short texts
// are read from such blocks), the units after its terminator garbage that
// a reading past it would take for more text.
bool agreesAtEveryAlignment(std::u16string_view text, std::u16string_view onlyGarbage = {}) {
    static constexpr std::u16string_view kGarbage[] = {u"1S", u"9Y8M", u".5S"};
    alignas(64) SDChar area[128];
    if (text.size() + 40 > std::size(area)) return agrees(std::u16string(text).c_str(), text);
    for (std::size_t offset = 0; offset < 32; ++offset) {
        const std::u16string_view garbage = onlyGarbage.empty() ? kGarbage[offset % std::size(kGarbage)] : onlyGarbage;
        for (std::size_t i = 0; i < std::size(area); ++i) area[i] = garbage[i % garbage.size()];
        std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
        area[offset + text.size()] = 0;
        if (!agrees(area + offset, text)) return false;
    }
    return true;
}

TEST(DurationWideReading, AgreesWithThePlainReadingOnTheUsualTexts) {
    for (const UsualText& usual : usualTexts()) {
        if (!agreesAtEveryAlignment(usual.text)) return;
    }
}

TEST(DurationWideReading, AgreesWithThePlainReadingOneEditAway) {
    for (const std::u16string& base : editBases()) {
        for (const std::u16string& edited : support::oneEditAway(base, kEditUnits)) {
            // An inserted terminator ends the text there, the rest is garbage.
            if (!agreesAtEveryAlignment(std::u16string_view(edited.c_str()))) return;
        }
    }
}

// A short text is read by its own units alone: after each of these,
// repeated, units that would make it (or, after the empty text, the units
// from its terminator on) a one-field duration.
TEST(DurationWideReading, ReadsNoFieldPastTheTerminator) {
    static constexpr struct {
        std::u16string_view text;
        std::u16string_view after;
    } kCases[] = {{u"", u"PT1234H"}, {u"", u"-PT123M"}, {u"", u"P12345D"}, {u"-", u"P1D"},
                  {u"P", u"T5H"},    {u"PT5", u"H"},    {u"P12", u"3D"},   {u"-PT1", u"M"}};
    for (const auto& c : kCases) {
        if (!agreesAtEveryAlignment(c.text, c.after)) return;
    }
}

// The wide reading takes exactly the texts it is built for: a regression
// here leaves every text to the plain reading, which the tests above would
// not notice.
TEST(DurationWideReading, TakesTheUsualTextsItself) {
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "the processor lacks the wide text instructions";
    }
    std::size_t taken = 0;
    alignas(16) SDChar area[128];
    for (const UsualText& usual : usualTexts()) {
        SDDuration record;
        std::memcpy(area, usual.text.c_str(), (usual.text.size() + 1) * sizeof(SDChar));
        const bool took = tavsd::internal::parseDuration_avx512(area, &record) == SD_OK;
        EXPECT_EQ(took, usual.wide) << support::quoted(usual.text);
        taken += took;
    }
    EXPECT_GT(taken, 0u);
    // Texts whose seconds read as zero the plain way, through the general
    // conversion: the same +0.0, short or going on into the next block.
    for (const std::size_t offset : {0u, 5u, 29u}) {
        for (const char16_t* text : {u"PTS", u"PT.S", u"P1Y.S", u"PT0S", u"PT.0S"}) {
            SDDuration record;
            std::memcpy(area + offset, text, (std::u16string_view(text).size() + 1) * sizeof(SDChar));
            EXPECT_EQ(tavsd::internal::parseDuration_avx512(area + offset, &record), SD_OK)
                << support::quoted(text) << " at offset " << offset;
        }
    }
}

// Short texts, of one field or more, at every place of a 64-byte block,
// those that go on into the next block among them, are the wide reading's.
TEST(DurationWideReading, TakesShortTextsAtEveryPlaceOfABlock) {
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "the processor lacks the wide text instructions";
    }
    for (const std::u16string_view text :
         {u"P1D", u"-P7D", u"PT5S", u"P123456Y", u"PT1H30M", u"P1DT12H", u"PT0.5S", u"-PT1.25S", u"P1Y2M3D"}) {
        for (std::size_t offset = 0; offset < 32; ++offset) {
            alignas(64) SDChar area[64] = {};
            std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
            SDDuration record;
            EXPECT_EQ(tavsd::internal::parseDuration_avx512(area + offset, &record), SD_OK)
                << support::quoted(text) << " at offset " << offset;
        }
    }
}

TEST(DurationWideReading, ReadsNoBlockPastTheTerminator) {
    support::PageEdge edge;
    std::vector<std::u16string> texts;
    for (const UsualText& usual : usualTexts()) texts.push_back(usual.text);
    for (const char16_t* shorter : {u"", u"-", u"P", u"-P", u"P1"}) texts.push_back(shorter);
    for (std::size_t i = 0; i < texts.size(); i += 3) {
        for (std::size_t gap = 0; gap < 32; gap += 1 + gap / 8) {
            if (!agrees(edge.place(texts[i], gap, u'S'), texts[i])) return;
        }
    }
}

}  // namespace
