// The process heap, with a failure hook for tests: the nth request from the
// moment the hook is set fails once. Counters and hook are shared by every
// thread.
#include <atomic>
#include <cstdlib>

#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

std::atomic<uint64_t> failCountdown{0};
std::atomic<uint64_t> requestCount{0};
std::atomic<int64_t> blocksInUse{0};

// Counts the request; true when the hook says it must fail.
bool requestFails() {
    requestCount.fetch_add(1, std::memory_order_relaxed);
    uint64_t remaining = failCountdown.load(std::memory_order_relaxed);
    while (remaining != 0) {
        if (failCountdown.compare_exchange_weak(remaining, remaining - 1, std::memory_order_relaxed))
            return remaining == 1;
    }
    return false;
}

// A zero size still gets a block of its own: realloc(block, 0) would free it.
size_t atLeastOne(size_t size) { return size == 0 ? 1 : size; }

}  // namespace

extern "C" {

HOSTAPI void* HostHeapAlloc(size_t size) {
    if (requestFails()) return nullptr;
    void* block = malloc(atLeastOne(size));
    if (block != nullptr) blocksInUse.fetch_add(1, std::memory_order_relaxed);
    return block;
}

HOSTAPI void* HostHeapReAlloc(void* block, size_t size) {
    if (block == nullptr) return HostHeapAlloc(size);
    if (requestFails()) return nullptr;
    return realloc(block, atLeastOne(size));
}

HOSTAPI void HostHeapFree(void* block) {
    if (block == nullptr) return;
    free(block);
    blocksInUse.fetch_sub(1, std::memory_order_relaxed);
}

HOSTAPI void HostHeapFailAt(uint64_t nth) { failCountdown.store(nth, std::memory_order_relaxed); }

HOSTAPI uint64_t HostHeapAllocationCount(void) { return requestCount.load(std::memory_order_relaxed); }

HOSTAPI int64_t HostHeapBlocksInUse(void) { return blocksInUse.load(std::memory_order_relaxed); }

}  // extern "C"
