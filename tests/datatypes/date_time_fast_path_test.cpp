// The dateTime parser's fast readings (SSE2, and AVX-512 where the
// processor has it), and the parser at every processor level, against their
// plain twin: the same result and record (seconds bit
// for bit) for the usual texts, for every text one edit away from them, at
// every alignment of the text in a 64-byte block; and no read past the aligned
// block that holds the terminator, shown by texts that end at the edge of an
// inaccessible page.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "page_edge.h"
#include "reading_twins.h"
#include "temporal_checks.h"
#include "text_edits.h"

namespace {

using temporal_checks::narrow;

// Each way of reading a dateTime that a caller may get: each fast reading
// (which may decline), and the exported parser at each processor level.
const std::vector<support::ReadingPath>& paths() {
    static const std::vector<support::ReadingPath> all =
        support::readingPaths(tavsd::internal::Family::dateTime, tavsd::internal::parseDateTime);
    return all;
}

// The usual texts and their edges: every fraction length up to past the
// fast path's limit, each timezone form, signs, five-digit years, odd zones.
std::vector<std::u16string> usualTexts() {
    std::vector<std::u16string> texts;
    const std::u16string zones[] = {u"", u"Z", u"+05:30", u"-14:00", u"+00:00", u"Zjunk", u"+5:30", u"-05:3"};
    for (const char16_t* sign : {u"", u"-"}) {
        for (const char16_t* date :
             {u"2004-04-12", u"12004-04-12", u"0001-12-31", u"7-01-01", u"12345678-99-00", u"123456789-01-01"}) {
            for (std::size_t fraction = 0; fraction <= 16; ++fraction) {
                std::u16string clock = u"T23:59:60";
                if (fraction > 0) clock += u"." + std::u16string(u"1234567890123456").substr(0, fraction - 1);
                for (const std::u16string& zone : zones) texts.push_back(sign + std::u16string(date) + clock + zone);
            }
        }
    }
    return texts;
}

// Every text one unit away.
std::vector<std::u16string> neighbours(const std::u16string& text) {
    // The last three are beyond ASCII with the low byte of "1", "-" and "Z".
    return support::oneEditAway(text, u"09-:.TZ+ x\u0660\u0131\u012D\u015A");
}

// Parses text at `offset` units into a block of garbage, so that the units
// after its terminator are nonzero, on every path and with the plain twin,
// into records full of garbage; reports the first difference.
bool agreesAt(std::u16string_view text, std::size_t offset, SDChar garbage = u'7') {
    alignas(64) SDChar area[160];
    for (SDChar& unit : area) unit = garbage;
    std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
    area[offset + text.size()] = 0;
    const support::TwinRecords records{sizeof(SDDateTime), 0xA5, 0xA5, [](const void* record) {
                                           return testing::PrintToString(*static_cast<const SDDateTime*>(record));
                                       }};
    const std::u16string shown = std::u16string(text) + u" at offset " + support::widen(std::to_string(offset));
    return support::allTwinsAgree(paths(), tavsd::internal::parseDateTime_plain, area + offset, shown, records);
}

// Every alignment of a 64-byte block, the widest block a reading takes.
bool agreesAtEveryAlignment(std::u16string_view text) {
    if (text.size() > 100) return true;
    for (std::size_t offset = 0; offset < 32; ++offset) {
        if (!agreesAt(text, offset)) return false;
    }
    return true;
}

TEST(DateTimeFastPath, AgreesWithThePlainReadingOnTheUsualTexts) {
    for (const std::u16string& text : usualTexts()) {
        if (!agreesAtEveryAlignment(text)) return;
    }
}

TEST(DateTimeFastPath, AgreesWithThePlainReadingOneEditAway) {
    for (const std::u16string& text : usualTexts()) {
        for (const std::u16string& neighbour : neighbours(text)) {
            if (!agreesAtEveryAlignment(neighbour)) return;
        }
    }
}

// A "-" past the terminator, in the blocks that a reading takes whole, is
// no separator of the date: texts whose date has none, or one too late.
TEST(DateTimeFastPath, TakesNoDateSeparatorFromPastTheTerminator) {
    std::vector<std::u16string> texts = usualTexts();
    for (const char16_t* text : {u"20040412T10:00:00Z", u"2004T10:00:00", u"12345678901234567890", u"2004",
                                 u"20040412T10:00:00.123456789+05:30", u"123456789012345678901234567890T00:00:00"}) {
        texts.emplace_back(text);
    }
    for (const std::u16string& text : texts) {
        for (std::size_t offset = 0; offset < 32; ++offset) {
            if (!agreesAt(text, offset, u'-')) return;
        }
    }
}

// The usual texts must not fall through to the plain reading: agreement
// alone would hold for a fast path that declined everything.
const char16_t* const kTakenByEveryFastPath[] = {u"2004-04-12T10:00:00", u"-0044-03-15T23:59:59.123456789Z",
                                                 u"2004-04-12T10:00:00.5-05:00",
                                                 u"1999-12-31T23:59:59.1234567890123+14:00"};

TEST(DateTimeFastPath, TakesTheUsualTextsItself) {
#if !defined(__SSE2__)
    GTEST_SKIP() << "the fast path needs SSE2";
#endif
    for (const char16_t* text : kTakenByEveryFastPath) {
        SDDateTime value;
        EXPECT_EQ(tavsd::internal::parseDateTime_sse2(text, &value), SD_OK)
            << narrow(text, static_cast<uint32_t>(std::u16string_view(text).size()));
    }
}

TEST(DateTimeFastPath, TheWideReadingTakesTheUsualTextsAndLongerYears) {
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "the processor lacks the wide text instructions";
    }
    std::vector<const char16_t*> texts(std::begin(kTakenByEveryFastPath), std::end(kTakenByEveryFastPath));
    for (const char16_t* text : {u"12004-04-12T10:00:00Z", u"-12345678-01-01T00:00:00.", u"1-01-01T00:00:00+00:00"}) {
        texts.push_back(text);
    }
    // At every place of a 64-byte block, ending in it or in either of the
    // next two.
    for (const char16_t* text : texts) {
        const std::u16string_view units(text);
        for (std::size_t offset = 0; offset < 32; ++offset) {
            alignas(64) SDChar area[96] = {};
            std::memcpy(area + offset, units.data(), units.size() * sizeof(SDChar));
            SDDateTime value;
            EXPECT_EQ(tavsd::internal::parseDateTime_avx512(area + offset, &value), SD_OK)
                << narrow(text, static_cast<uint32_t>(units.size())) << " at offset " << offset;
        }
    }
}

// A text whose terminator is the last unit of an accessible page: any read
// past the terminator's block faults.
TEST(DateTimeFastPath, ReadsNoBlockPastTheTerminator) {
    support::PageEdge edge;
    std::vector<std::u16string> texts = usualTexts();
    for (const char16_t* shorter : {u"", u"2", u"2004-04-12T10:00", u"2004-04-12T10:00:0", u"-"})
        texts.push_back(shorter);
    for (const std::u16string& text : texts) {
        for (std::size_t gap = 0; gap < 32; gap += 1 + gap / 8) {
            for (const support::ReadingPath& path : paths()) {
                SDDateTime value;
                if (path.level != HOST_LEVEL_UNCAPPED) HostCapProcessorLevel(path.level);
                path.read(edge.place(text, gap), &value);
                if (path.level != HOST_LEVEL_UNCAPPED) HostCapProcessorLevel(HOST_LEVEL_UNCAPPED);
            }
        }
    }
}

}  // namespace
