// The dateTime parser's fast path against its plain twin: the same result
// and record (seconds bit for bit) for the usual layouts, for every text one
// edit away from them, at every alignment of the text in its blocks; and no
// read past the aligned block that holds the terminator, shown by texts that
// end at the edge of an inaccessible page.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datatypes/temporal.h"
#include "page_edge.h"
#include "temporal_checks.h"
#include "text_edits.h"

namespace {

using temporal_checks::garbageRecord;
using temporal_checks::narrow;

// The usual layouts and their edges: every fraction length up to past the
// fast path's limit, each timezone form, signs, five-digit years, odd zones.
std::vector<std::u16string> usualTexts() {
    std::vector<std::u16string> texts;
    const std::u16string zones[] = {u"", u"Z", u"+05:30", u"-14:00", u"+00:00", u"Zjunk", u"+5:30", u"-05:3"};
    for (const char16_t* sign : {u"", u"-"}) {
        for (const char16_t* date : {u"2004-04-12", u"12004-04-12", u"0001-12-31"}) {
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
    return support::oneEditAway(text, u"09-:.TZ+ x\u0660");
}

// Parses text at `offset` units into a block of garbage, so that the units
// after its terminator are nonzero, with the parser and with the plain
// twin, into records full of garbage; reports the first difference.
bool agreesAt(std::u16string_view text, std::size_t offset) {
    alignas(16) SDChar area[128];
    for (SDChar& unit : area) unit = u'7';
    std::memcpy(area + offset, text.data(), text.size() * sizeof(SDChar));
    area[offset + text.size()] = 0;
    SDDateTime fast = garbageRecord<SDDateTime>();
    SDDateTime plain = garbageRecord<SDDateTime>();
    const SDResult fastResult = SDDateTimeFromString(area + offset, &fast);
    const SDResult plainResult = tavsd::parseDateTimePlain(area + offset, &plain);
    // Byte for byte: a caller may compare records whole, padding included.
    if (fastResult == plainResult && std::memcmp(&fast, &plain, sizeof fast) == 0) return true;
    ADD_FAILURE() << "\"" << narrow(text.data(), static_cast<uint32_t>(text.size())) << "\" at offset " << offset
                  << ": result " << fastResult << ", plain " << plainResult << "\n  record " << testing::PrintToString(fast)
                  << "\n  plain  " << testing::PrintToString(plain);
    return false;
}

bool agreesAtEveryAlignment(std::u16string_view text) {
    if (text.size() > 100) return true;
    for (std::size_t offset = 0; offset < 8; ++offset) {
        if (!agreesAt(text, offset)) return false;
    }
    return true;
}

TEST(DateTimeFastPath, AgreesWithThePlainReadingOnTheUsualLayouts) {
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

TEST(DateTimeFastPath, TakesTheUsualLayoutsItself) {
#if !defined(__SSE2__)
    GTEST_SKIP() << "the fast path needs SSE2";
#endif
    for (const char16_t* text : {u"2004-04-12T10:00:00", u"-0044-03-15T23:59:59.123456789Z",
                                 u"2004-04-12T10:00:00.5-05:00", u"1999-12-31T23:59:59.1234567890123+14:00"}) {
        SDDateTime value;
        EXPECT_TRUE(tavsd::parseDateTimeUsual(text, &value)) << narrow(text, static_cast<uint32_t>(std::u16string_view(text).size()));
    }
}

// A text whose terminator is the last unit of an accessible page: any read
// past the terminator's block faults.
TEST(DateTimeFastPath, ReadsNoBlockPastTheTerminator) {
    support::PageEdge edge;
    std::vector<std::u16string> texts = usualTexts();
    for (const char16_t* shorter : {u"", u"2", u"2004-04-12T10:00", u"2004-04-12T10:00:0", u"-"}) texts.push_back(shorter);
    for (const std::u16string& text : texts) {
        for (std::size_t gap = 0; gap < 8; ++gap) {
            SDDateTime value;
            SDDateTimeFromString(edge.place(text, gap), &value);
        }
    }
}

}  // namespace
