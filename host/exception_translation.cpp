// The host's exception translation. The library only tells the host which
// fault it caught; this host keeps the count and the last code for tests and
// tools.
#include <atomic>

#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

std::atomic<uint64_t> translatedCount{0};
std::atomic<uint32_t> lastTranslatedCode{0};

}  // namespace

extern "C" {

HOSTAPI int32_t SNTranslateException(uint32_t code) {
    lastTranslatedCode.store(code, std::memory_order_relaxed);
    translatedCount.fetch_add(1, std::memory_order_release);
    return 0;
}

HOSTAPI uint64_t HostTranslatedExceptionCount(uint32_t* lastCode) {
    uint64_t count = translatedCount.load(std::memory_order_acquire);
    if (lastCode != nullptr) *lastCode = lastTranslatedCode.load(std::memory_order_relaxed);
    return count;
}

}  // extern "C"
