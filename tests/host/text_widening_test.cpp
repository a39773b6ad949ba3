// The widening of the number formatter's 8-bit text: both ways write exactly
// the text and its terminator, whatever lies past the text in its room, and
// touch no unit beyond.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "page_edge.h"
#include "processor_level.h"
#include "text_widening.h"

namespace {

constexpr SDChar kUntouched = 0xBEEF;

using Widening = void (*)(const char*, size_t, SDChar*);

void expectExactWidening(Widening widen, const char* name) {
    SCOPED_TRACE(name);
    // Every byte value in the text, and bytes past it that must not show.
    std::array<char, tavhost::kWidenedSourceRoom> text;
    for (size_t count = 0; count <= tavhost::kWidenedTextLimit; ++count) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i < count ? 0x20 + 3 * i + count : 0x7F);
        std::array<SDChar, 40> units;
        units.fill(kUntouched);
        widen(text.data(), count, units.data() + 2);
        EXPECT_EQ(units[0], kUntouched);
        EXPECT_EQ(units[1], kUntouched);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(units[2 + i], static_cast<unsigned char>(text[i])) << "unit " << i;
        EXPECT_EQ(units[2 + count], 0);
        for (size_t i = 3 + count; i < units.size(); ++i) ASSERT_EQ(units[i], kUntouched) << "unit " << i;
    }
}

TEST(TextWidening, WritesExactlyTheTextAndItsTerminator) {
    expectExactWidening(tavhost::widenWithTerminator_plain, "plain");
    expectExactWidening(tavhost::widenWithTerminator, "chosen");
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "no masked word stores on this processor";
    }
    expectExactWidening(tavhost::widenWithTerminator_avx512, "avx512");
}

using WordStore = void (*)(uint64_t, size_t, SDChar*);

// The word's bytes past the text are zero, as the short general text
// leaves them: the first becomes the terminator.
void expectExactWordStore(WordStore store, const char* name) {
    SCOPED_TRACE(name);
    for (size_t count = 1; count <= 8; ++count) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        uint64_t word = 0;
        for (size_t i = 0; i < count; ++i) word |= uint64_t{0x80 + 13 * i + count} << (8 * i);
        std::array<SDChar, 16> units;
        units.fill(kUntouched);
        store(word, count, units.data() + 2);
        EXPECT_EQ(units[0], kUntouched);
        EXPECT_EQ(units[1], kUntouched);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(units[2 + i], (word >> (8 * i)) & 0xFF) << "unit " << i;
        EXPECT_EQ(units[2 + count], 0);
        for (size_t i = 3 + count; i < units.size(); ++i) ASSERT_EQ(units[i], kUntouched) << "unit " << i;
    }
}

// The text and its terminator ending on a page's last unit, then starting on
// its first: a store past either end of them faults.
void expectWordStoreInsidePage(WordStore store, const char* name) {
    SCOPED_TRACE(name);
    support::PageEdge page;
    for (size_t count = 1; count <= 8; ++count) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const uint64_t word = 0x3837363534333231u & ((count == 8 ? 0 : uint64_t{1} << (8 * count)) - 1);
        const std::u16string expected = std::u16string(u"12345678").substr(0, count);
        for (const bool atEnd : {true, false}) {
            auto* const to = const_cast<SDChar*>(atEnd ? page.place(std::u16string(count, u'x'), 0)
                                                       : page.placeAtStart(std::u16string(count, u'x'), 0));
            store(word, count, to);
            EXPECT_EQ(std::u16string(to, count), expected);
            EXPECT_EQ(to[count], 0);
        }
    }
}

TEST(TextWidening, WordStoreWritesExactlyTheTextAndItsTerminator) {
    expectExactWordStore(tavhost::storeWordText_plain, "plain");
    expectExactWordStore(tavhost::storeWordText, "chosen");
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "no masked word stores on this processor";
    }
    expectExactWordStore(tavhost::storeWordText_avx512, "avx512");
}

TEST(TextWidening, WordStoreStaysInsideItsPage) {
    expectWordStoreInsidePage(tavhost::storeWordText_plain, "plain");
    if (tavhost::detectedProcessorLevel() < tavhost::ProcessorLevel::avx512) {
        GTEST_SKIP() << "no masked word stores on this processor";
    }
    expectWordStoreInsidePage(tavhost::storeWordText_avx512, "avx512");
}

}  // namespace
