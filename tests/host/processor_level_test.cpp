// The processor level the converters choose their readings by: the user's
// cap as TAVSD_MAX_LEVEL spells it, the cap in force in this very process
// (the converter tests run once per level with the variable set), and the
// test seam that pins a level and gives the environment's back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "processor_level.h"
#include "tavsd/tavhost_testing.h"

namespace {

using tavhost::ProcessorLevel;

TEST(ProcessorLevel, TheVariableNamesTheCapAndAnythingElseCapsAtPlain) {
    const struct {
        const char* setting;
        ProcessorLevel cap;
    } cases[] = {
        {nullptr, ProcessorLevel::avx512}, {"", ProcessorLevel::avx512},       {"plain", ProcessorLevel::plain},
        {"sse2", ProcessorLevel::sse2},    {"avx512", ProcessorLevel::avx512}, {"AVX512", ProcessorLevel::plain},
        {"sse2 ", ProcessorLevel::plain},  {"avx2", ProcessorLevel::plain},    {"off", ProcessorLevel::plain}};
    for (const auto& c : cases) {
        EXPECT_EQ(tavhost::levelCapOf(c.setting), c.cap) << (c.setting ? c.setting : "(unset)");
    }
}

TEST(ProcessorLevel, TheLevelInForceIsTheDetectedOneUnderTheCap) {
    const ProcessorLevel detected = tavhost::detectedProcessorLevel();
    const ProcessorLevel cap = tavhost::levelCapOf(std::getenv("TAVSD_MAX_LEVEL"));
    EXPECT_EQ(tavhost::processorLevel(), cap < detected ? cap : detected);
#if defined(__x86_64__)
    EXPECT_GE(detected, ProcessorLevel::sse2);
#endif
}

TEST(ProcessorLevel, TheSeamPinsALevelNeverAboveTheProcessorAndGivesTheCapBack) {
    const ProcessorLevel before = tavhost::processorLevel();
    const auto detected = static_cast<uint32_t>(tavhost::detectedProcessorLevel());
    for (uint32_t level : {HOST_LEVEL_PLAIN, HOST_LEVEL_SSE2, HOST_LEVEL_AVX512}) {
        const uint32_t expected = level < detected ? level : detected;
        EXPECT_EQ(HostCapProcessorLevel(level), expected);
        EXPECT_EQ(static_cast<uint32_t>(tavhost::processorLevel()), expected);
    }
    EXPECT_EQ(HostCapProcessorLevel(HOST_LEVEL_UNCAPPED), static_cast<uint32_t>(before));
    EXPECT_EQ(tavhost::processorLevel(), before);
}

}  // namespace
