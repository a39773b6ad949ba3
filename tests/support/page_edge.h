// Texts at the edges of accessible memory, for the readers that take whole
// aligned blocks: an accessible page between two inaccessible ones, so that
// any read past the block that holds a text's terminator, or before the
// block that holds its first unit, faults. Header only, for every suite.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace support {

class PageEdge {
public:
    PageEdge() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* area = mmap(nullptr, 3 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(area, MAP_FAILED);
        area_ = static_cast<char*>(area);
        EXPECT_EQ(mprotect(area_ + page_, page_, PROT_READ | PROT_WRITE), 0);
    }
    ~PageEdge() { munmap(area_, 3 * page_); }
    PageEdge(const PageEdge&) = delete;
    PageEdge& operator=(const PageEdge&) = delete;

    // The text, its terminator `gap` units before the page's end, the units
    // between them `filler` (garbage that a reader must not take for text).
    const SDChar* place(std::u16string_view text, std::size_t gap, SDChar filler = u'5') {
        SDChar* const end = pageEnd();
        SDChar* const terminator = end - 1 - gap;
        for (SDChar* unit = terminator + 1; unit != end; ++unit) *unit = filler;
        *terminator = 0;
        SDChar* const first = terminator - text.size();
        std::memcpy(first, text.data(), text.size() * sizeof(SDChar));
        return first;
    }

    // The text `skip` units after the page's start, the units before it
    // garbage, then its terminator.
    const SDChar* placeAtStart(std::u16string_view text, std::size_t skip) {
        SDChar* const start = pageStart();
        for (std::size_t i = 0; i < skip; ++i) start[i] = u'5';
        SDChar* const first = start + skip;
        std::memcpy(first, text.data(), text.size() * sizeof(SDChar));
        first[text.size()] = 0;
        return first;
    }

private:
    SDChar* pageStart() const { return reinterpret_cast<SDChar*>(area_ + page_); }
    SDChar* pageEnd() const { return reinterpret_cast<SDChar*>(area_ + 2 * page_); }

    std::size_t page_ = 0;
    char* area_ = nullptr;
};

}  // namespace support
