// Optional instruction sets that a converter may use beside its baseline
// code, chosen at run time: the library is built for baseline x86-64, and a
// wider path is only taken on a processor (and kernel) that offers it.
#pragma once

namespace tavsd {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVSD_HAS_WIDE_TEXT_TARGET 1
// AVX-512 with byte and word operations, byte permutes and compresses, and
// BMI2. Functions built with it must only run when hasWideTextInstructions().
#define TAVSD_WIDE_TEXT_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

// The C library's processor model reports a feature only when the kernel
// also saves the registers it needs. The model is filled in first: the
// first call may come from another library's constructor, before the
// runtime's own has run.
inline bool hasWideTextInstructions() {
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
               __builtin_cpu_supports("bmi2");
    }();
    return supported;
}
#else
#define TAVSD_HAS_WIDE_TEXT_TARGET 0
inline bool hasWideTextInstructions() { return false; }
#endif

}  // namespace tavsd
