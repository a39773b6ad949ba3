// The C++ layer's own logic: the init guard's counting through moves, the
// context's ownership, texts that need the heap for their terminator, and
// what the formatters report.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tavsd/tavsd.hpp"

namespace {

// SDCreate succeeds exactly while a use of the library is outstanding.
bool libraryInUse() {
    auto [code, context] = tavsd::Context::create();
    return code == SD_OK && context;
}

TEST(CppLayer, LibraryGuardCountsOneUseThroughMoves) {
    ASSERT_FALSE(libraryInUse());
    {
        tavsd::Library first;
        ASSERT_TRUE(first.ok());
        tavsd::Library second(std::move(first));
        EXPECT_FALSE(first.ok());
        tavsd::Library third;
        third = std::move(second);  // gives up its own use, takes the moved one
        EXPECT_FALSE(second.ok());
        EXPECT_TRUE(libraryInUse());
        { tavsd::Library nested; }
        EXPECT_TRUE(libraryInUse());
    }
    EXPECT_FALSE(libraryInUse());
}

TEST(CppLayer, ContextWithoutLibraryIsEmptyWithTheCode) {
    auto [code, context] = tavsd::Context::create();
    EXPECT_EQ(code, SDERR_NOTINITIALISED);
    EXPECT_FALSE(context);
    EXPECT_EQ(context.get(), nullptr);
}

TEST(CppLayer, ContextQueriesReturnCodeAndValue) {
    tavsd::Library library;
    auto [code, context] = tavsd::Context::create();
    ASSERT_EQ(code, SD_OK);
    auto xml = context.namespaceId(u"http://www.w3.org/XML/1998/namespace");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml.value, 2);
    EXPECT_EQ(context.namespacePrefix(xml.value).value.view(), u"xml");
    EXPECT_EQ(context.namespaceUri(xml.value).value.view(), u"http://www.w3.org/XML/1998/namespace");
    auto lang = context.attributeId(xml.value, 0, u"lang");
    ASSERT_TRUE(lang);
    EXPECT_EQ(context.name(lang.value).value, u"lang");

    // A view need not be terminated: only its own units count.
    std::u16string_view truncated = std::u16string_view(u"http://www.w3.org/XML/1998/namespaceX").substr(0, 36);
    EXPECT_EQ(context.namespaceId(truncated).value, 2);
    // Past the stack room the text goes to the heap, and is still compared whole.
    std::u16string longUri(300, u'a');
    EXPECT_EQ(context.namespaceId(longUri).code, SDERR_NOTFOUND);
    EXPECT_EQ(context.namespaceUri(4000).code, SDERR_NOTFOUND);
    EXPECT_EQ(context.namespaceUri(4000).value.length, 0u);
}

TEST(CppLayer, ParseAndFormat) {
    auto number = tavsd::parse(SDIntFromString, u"12x");
    EXPECT_EQ(number.code, SDERR_BADCHAR);
    EXPECT_EQ(number.value, 12);

    std::u16string digits = u"1" + std::u16string(199, u'0');  // 200 units: the heap path
    auto big = tavsd::parse(SDDoubleFromString, digits);
    EXPECT_TRUE(big);
    EXPECT_EQ(big.value, 1e199);

    SDChar buffer[16];
    auto text = tavsd::format(SDIntToString, -42, buffer);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.text, u"-42");
    EXPECT_EQ(text.text.data(), buffer);

    SDChar small[4];
    auto tooSmall = tavsd::format(SDIntToString, -2147483647 - 1, small);
    EXPECT_EQ(tooSmall.code, SDERR_BUFFERTOOSMALL);
    EXPECT_TRUE(tooSmall.text.empty());
    EXPECT_EQ(tooSmall.length, 11u);

    // Library text: the view points at it, not into the buffer.
    auto truth = tavsd::format(SDBooleanToString, 1u, buffer, 0);
    ASSERT_TRUE(truth);
    EXPECT_EQ(truth.text, u"true");
}

}  // namespace
