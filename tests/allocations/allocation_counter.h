// Counts every heap allocation of the process while counting is on: the C
// allocator (malloc, calloc, realloc, and so operator new, which goes
// through it) and the host heap. Without a sanitizer the test binary
// replaces malloc and friends with counting wrappers over glibc's own; under
// a sanitizer, which owns the allocator, its allocation hook counts instead.
#pragma once

#include <cstdint>

namespace allocations {

// Allocations of the C allocator since the program began counting.
uint64_t mallocCount();
// Turns counting of the C allocator on or off (for every thread).
void countMallocs(bool on);

}  // namespace allocations
