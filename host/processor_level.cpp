// The one processor probe: what the processor offers and the kernel saves,
// as a level, and the user's cap on it.
#include "processor_level.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#if TAVSD_BUILDS_AVX512_READINGS
#include <cpuid.h>
#endif

#include "tavsd/tavhost_testing.h"

namespace tavhost {
namespace detail {
std::atomic<uint8_t> levelsInForce{0};
}  // namespace detail

namespace {

#if TAVSD_BUILDS_AVX512_READINGS

constexpr unsigned bit(unsigned n) { return 1u << n; }

// Every instruction of TAVSD_LEVEL_AVX512_TARGET, asked of the processor
// itself, and the registers it needs asked of the kernel (XCR0): the
// processor may offer AVX-512 to a kernel that does not save its state.
bool runsAvx512() {
    unsigned a, b, c, d;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, a, b, c, d);
    const unsigned osxsave = bit(27), popcnt = bit(23);
    if ((c & osxsave) == 0 || (c & popcnt) == 0) return false;
    unsigned xcr0Low, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    // SSE and AVX state, the mask registers, the upper halves of ZMM0-15, ZMM16-31.
    const unsigned zmmState = bit(1) | bit(2) | bit(5) | bit(6) | bit(7);
    if ((xcr0Low & zmmState) != zmmState) return false;

    __cpuid_count(7, 0, a, b, c, d);
    const unsigned bmi1 = bit(3), bmi2 = bit(8), avx512f = bit(16), avx512dq = bit(17), avx512bw = bit(30),
                   avx512vl = bit(31);
    const unsigned avx512vbmi = bit(1), avx512vbmi2 = bit(6);
    const unsigned leaf7b = bmi1 | bmi2 | avx512f | avx512dq | avx512bw | avx512vl;
    const unsigned leaf7c = avx512vbmi | avx512vbmi2;
    if ((b & leaf7b) != leaf7b || (c & leaf7c) != leaf7c) return false;

    const unsigned lzcnt = bit(5);
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d) == 0 || (c & lzcnt) == 0) return false;
    return true;
}

ProcessorLevel detect() { return runsAvx512() ? ProcessorLevel::avx512 : ProcessorLevel::sse2; }

#else

ProcessorLevel detect() { return ProcessorLevel::plain; }

#endif

constexpr const char* kLevelNames[] = {"plain", "sse2", "avx512"};

// The user's cap, read once.
ProcessorLevel userCap() { return levelCapOf(secure_getenv("TAVSD_MAX_LEVEL")); }

ProcessorLevel lower(ProcessorLevel a, ProcessorLevel b) { return a < b ? a : b; }

ProcessorLevel cappedAt(ProcessorLevel cap) {
    const ProcessorLevel level = lower(detectedProcessorLevel(), cap);
    detail::levelsInForce.store(detail::levelsUpTo(level), std::memory_order_relaxed);
    return level;
}

}  // namespace

ProcessorLevel detectedProcessorLevel() {
    static const ProcessorLevel detected = detect();
    return detected;
}

// Every thread that comes first settles the same level.
ProcessorLevel detail::settleProcessorLevel() {
    static const ProcessorLevel cap = userCap();
    return cappedAt(cap);
}

ProcessorLevel levelCapOf(const char* setting) {
    if (setting == nullptr || *setting == '\0') return ProcessorLevel::avx512;
    for (unsigned level = 0; level < std::size(kLevelNames); ++level) {
        if (std::strcmp(setting, kLevelNames[level]) == 0) return static_cast<ProcessorLevel>(level);
    }
    return ProcessorLevel::plain;
}

const char* processorLevelName(ProcessorLevel level) { return kLevelNames[static_cast<unsigned>(level)]; }

}  // namespace tavhost

uint32_t HostCapProcessorLevel(uint32_t level) {
    using tavhost::ProcessorLevel;
    if (level > static_cast<uint32_t>(ProcessorLevel::avx512)) {
        tavhost::detail::levelsInForce.store(0, std::memory_order_relaxed);
        return static_cast<uint32_t>(tavhost::processorLevel());
    }
    return static_cast<uint32_t>(tavhost::cappedAt(static_cast<ProcessorLevel>(level)));
}
