// The processor level that the converters' readings are chosen by: one
// probe for every caller, capped by the user's TAVSD_MAX_LEVEL.
//
// A reading is named by the level it needs (..._plain, ..._sse2,
// ..._avx512) and built with that level's target attribute below; it may
// only run where processorLevel() is at least its level. The levels are
// ordered: each one's instructions include the one's below.
//
//   plain   any processor: one unit at a time
//   sse2    x86-64's baseline (16-byte vectors)
//   avx512  AVX-512 F, BW, VL, DQ, VBMI and VBMI2 with BMI1, BMI2, POPCNT
//           and LZCNT, the ZMM and mask registers saved by the kernel
//
// TAVSD_MAX_LEVEL (plain, sse2 or avx512), read once with secure_getenv at
// the first conversion, caps the level: "plain" switches every fast path
// off, "sse2" the AVX-512 ones. An empty value counts as unset; any other
// value caps at plain, the safest reading, since whoever sets the variable
// means to switch paths off. Tests pin a level through
// HostCapProcessorLevel (tavhost_testing.h).
#pragma once

#include <atomic>
#include <cstdint>

namespace tavhost {

enum class ProcessorLevel : uint8_t { plain = 0, sse2 = 1, avx512 = 2 };

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVSD_LEVEL_SSE2_TARGET __attribute__((target("sse2")))
#define TAVSD_LEVEL_AVX512_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))
// Whether the build can hold readings of each level beside the plain ones.
#define TAVSD_BUILDS_SSE2_READINGS 1
#define TAVSD_BUILDS_AVX512_READINGS 1
#else
#define TAVSD_LEVEL_SSE2_TARGET
#define TAVSD_LEVEL_AVX512_TARGET
#define TAVSD_BUILDS_SSE2_READINGS 0
#define TAVSD_BUILDS_AVX512_READINGS 0
#endif

namespace detail {
// The levels in force as bits (1 << level, every level up to the one in
// force), 0 until the first question. One byte read per conversion: the
// converters ask on every call, so that a test's pin takes effect at once,
// and an unsettled byte reads as "only plain" until settled.
__attribute__((visibility("default"))) extern std::atomic<uint8_t> levelsInForce;
__attribute__((visibility("default"))) ProcessorLevel settleProcessorLevel();
constexpr uint8_t levelBit(ProcessorLevel level) { return static_cast<uint8_t>(1u << static_cast<unsigned>(level)); }
constexpr uint8_t levelsUpTo(ProcessorLevel level) { return static_cast<uint8_t>(2 * levelBit(level) - 1); }
}  // namespace detail

// The highest level this processor and kernel run, whatever the cap.
__attribute__((visibility("default"))) ProcessorLevel detectedProcessorLevel();

// The levels in force as bits (detail::levelBit), 0 until the first
// question settles them: what a converter tests on every call, falling to
// its plain reading (and settling the level) on 0.
inline uint8_t levelsInForce() { return detail::levelsInForce.load(std::memory_order_relaxed); }

// The level the converters use: the detected one, capped by TAVSD_MAX_LEVEL
// or a test's pin.
inline ProcessorLevel processorLevel() {
    const uint8_t levels = detail::levelsInForce.load(std::memory_order_relaxed);
    if (levels == 0) [[unlikely]]
        return detail::settleProcessorLevel();
    return static_cast<ProcessorLevel>(31 - __builtin_clz(levels));
}

// The cap that a value of TAVSD_MAX_LEVEL sets: the highest level for none
// (null) or an empty one, the level it names, plain for any other.
__attribute__((visibility("default"))) ProcessorLevel levelCapOf(const char* setting);

// "plain", "sse2" or "avx512".
__attribute__((visibility("default"))) const char* processorLevelName(ProcessorLevel level);

}  // namespace tavhost
