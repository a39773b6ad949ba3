#include "allocation_counter.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ALLOCATIONS_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOCATIONS_UNDER_SANITIZER 1
#endif

namespace allocations {
namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> count{0};

void noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) count.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

uint64_t mallocCount() { return count.load(std::memory_order_relaxed); }
void countMallocs(bool on) { counting.store(on, std::memory_order_seq_cst); }

}  // namespace allocations

#ifdef ALLOCATIONS_UNDER_SANITIZER

// The sanitizer runtimes' hook (declared here: GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

void onMalloc(const volatile void*, size_t) { allocations::noteAllocation(); }
void onFree(const volatile void*) {}

const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;

}  // namespace

#else

extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

// glibc lets a program replace these four; what else it allocates
// (posix_memalign and the like) stays glibc's and is freed through
// __libc_free like the rest. They must be visible to the shared libraries
// (the host heap, libstdc++'s operator new), whatever the default visibility.
#define ALLOCATIONS_VISIBLE __attribute__((visibility("default")))

ALLOCATIONS_VISIBLE void* malloc(size_t size) {
    allocations::noteAllocation();
    return __libc_malloc(size);
}
ALLOCATIONS_VISIBLE void* calloc(size_t count, size_t size) {
    allocations::noteAllocation();
    return __libc_calloc(count, size);
}
ALLOCATIONS_VISIBLE void* realloc(void* block, size_t size) {
    allocations::noteAllocation();
    return __libc_realloc(block, size);
}
ALLOCATIONS_VISIBLE void free(void* block) { __libc_free(block); }

}  // extern "C"

#endif
