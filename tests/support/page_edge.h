// A text that ends at the edge of an inaccessible page: a reading that goes
// past the aligned block that holds the terminator faults. Header only.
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
        void* area = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(area, MAP_FAILED);
        area_ = static_cast<char*>(area);
        EXPECT_EQ(mprotect(area_ + page_, page_, PROT_NONE), 0);
    }
    ~PageEdge() { munmap(area_, 2 * page_); }
    PageEdge(const PageEdge&) = delete;
    PageEdge& operator=(const PageEdge&) = delete;

    // The text, its terminator `gap` units before the page's end, the
    // units between them `filler`.
    const SDChar* place(std::u16string_view text, std::size_t gap, SDChar filler = u'5') {
        auto* end = reinterpret_cast<SDChar*>(area_ + page_);
        SDChar* terminator = end - 1 - gap;
        for (SDChar* unit = terminator + 1; unit != end; ++unit) *unit = filler;
        *terminator = 0;
        SDChar* first = terminator - text.size();
        std::memcpy(first, text.data(), text.size() * sizeof(SDChar));
        return first;
    }

private:
    std::size_t page_ = 0;
    char* area_ = nullptr;
};

}  // namespace support
