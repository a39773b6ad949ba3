// The host's strict UTF-8 decoder, as sdtool relies on it for every text it
// hands to the library: what it accepts, where it stops, and the room it
// needs.
#include <string>

#include <gtest/gtest.h>

#include "tavsd/tavhost.h"

namespace {

struct Decoded {
    long units;
    size_t badOffset;
    std::u16string text;
};

Decoded decode(const std::string& bytes, size_t room) {
    std::u16string buffer(room + 1, u'#');  // one unit past the room shows an overrun
    size_t badOffset = 12345;
    long units = HostUtf8ToUtf16(bytes.data(), bytes.size(), buffer.data(), room, &badOffset);
    EXPECT_EQ(buffer[room], u'#') << "wrote past the room";
    std::u16string text = units >= 0 ? buffer.substr(0, static_cast<size_t>(units)) : std::u16string();
    if (units >= 0) {
        EXPECT_EQ(buffer[static_cast<size_t>(units)], u'\0');
    }
    return {units, units < 0 ? badOffset : 0, text};
}

TEST(StrictUtf8, AcceptsWellFormedText) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"plain ascii across the eight-byte steps", u"plain ascii across the eight-byte steps"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC and more ASCII after it", u"\u20AC and more ASCII after it"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        Decoded got = decode(bytes, bytes.size() + 1);
        EXPECT_EQ(got.units, static_cast<long>(expected.size()));
        EXPECT_EQ(got.text, expected);
    }
}

TEST(StrictUtf8, RefusesIllFormedTextAtItsFirstBadByte) {
    const std::pair<std::string, size_t> cases[] = {
        {"\x80", 0},              // a continuation byte alone
        {"abcdefghij\xFF", 10},   // after an eight-byte step
        {"ab\xC3(", 2},           // a sequence cut short
        {"ab\xC3", 2},            // at the end of the text
        {"\xC0\xAF", 0},          // overlong
        {"\xE0\x80\xAF", 0},      // overlong, three bytes
        {"x\xED\xA0\x80", 1},     // a surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"ok \xE2\x82\xAC then \xFE", 12},
    };
    for (const auto& [bytes, offset] : cases) {
        SCOPED_TRACE(bytes);
        Decoded got = decode(bytes, bytes.size() + 1);
        EXPECT_EQ(got.units, -1);
        EXPECT_EQ(got.badOffset, offset);
    }
}

TEST(StrictUtf8, NeedsRoomForTheTextAndItsTerminator) {
    EXPECT_EQ(decode("abcdefghijklmnop", 17).units, 16);
    EXPECT_EQ(decode("abcdefghijklmnop", 16).units, -1);
    EXPECT_EQ(decode("abcdefghijklmnop", 16).badOffset, 16u);
    EXPECT_EQ(decode("\xF0\x9F\x98\x80", 3).units, 2);  // two units and the terminator
    EXPECT_EQ(decode("\xF0\x9F\x98\x80", 2).units, -1);
    EXPECT_EQ(decode("", 1).units, 0);
    EXPECT_EQ(decode("", 0).units, -1);
}

}  // namespace
