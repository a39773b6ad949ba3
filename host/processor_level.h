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
// The level in force, kLevelUnsettled until the first question. One byte
// read per conversion: the converters ask on every call, so that a test's
// pin takes effect at once.
inline constexpr uint8_t kLevelUnsettled = 0xFF;
__attribute__((visibility("default"))) extern std::atomic<uint8_t> levelInForce;
__attribute__((visibility("default"))) ProcessorLevel settleProcessorLevel();
}  // namespace detail

// The highest level this processor and kernel run, whatever the cap.
__attribute__((visibility("default"))) ProcessorLevel detectedProcessorLevel();

// The level the converters use: the detected one, capped by TAVSD_MAX_LEVEL
// or a test's pin.
inline ProcessorLevel processorLevel() {
    const uint8_t level = detail::levelInForce.load(std::memory_order_relaxed);
    if (level != detail::kLevelUnsettled) [[likely]]
        return static_cast<ProcessorLevel>(level);
    return detail::settleProcessorLevel();
}

// "plain", "sse2" or "avx512".
__attribute__((visibility("default"))) const char* processorLevelName(ProcessorLevel level);

}  // namespace tavhost
