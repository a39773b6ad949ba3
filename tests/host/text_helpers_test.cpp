/*
 * Checks the helpers that write zero-terminated UTF-16 into a caller's buffer. No call passes the
 * buffer's size, so the caller must provide the room. The buffers start full of '#', so a missing
 * terminator would show as extra text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

using hosttest::Wide;

// Ill-formed bytes are replaced, not refused: C3 before '(' gives one U+FFFD and keeps the
// parenthesis, while ED A0 80 gives three.
TEST(TextHelpers, BytesWidenAsUtf8) {
    struct Case {
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {"", u""},
        {"libsd*.so", u"libsd*.so"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFFz", u"a\uFFFDz"},                  // a byte that begins nothing
        {"\xC3(", u"\uFFFD("},                    // cut sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        SDChar out[16];
        std::fill(std::begin(out), std::end(out), u'#');
        SPBytesToString(out, c.bytes);
        EXPECT_EQ(std::u16string(out), c.text);
    }
}

TEST(TextHelpers, CopyAndConcatenate) {
    SDChar buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SPStringCopy(buffer, u"/opt/dir/");
    EXPECT_EQ(std::u16string(buffer), u"/opt/dir/");
    // Appending starts at the existing terminator, so the copy must come first.
    SPStringConcat(buffer, u"libsd\U0001F600.so");
    EXPECT_EQ(std::u16string(buffer), u"/opt/dir/libsd\U0001F600.so");
    SPStringConcat(buffer, u"");
    EXPECT_EQ(std::u16string(buffer), u"/opt/dir/libsd\U0001F600.so");
    SPStringCopy(buffer, u"");
    EXPECT_EQ(buffer[0], 0);
}

}  // namespace
