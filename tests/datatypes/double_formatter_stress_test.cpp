// Many threads format at once: the converters and the host formatter keep
// nothing between calls, so every thread sees its own exact text.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "double_checks.h"
#include "tavsd/tavsd.h"

namespace {

TEST(DoubleFormatterStress, ThreadsFormatIndependently) {
    constexpr int kThreads = 8;
    constexpr int kValuesPerThread = 20000;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            std::mt19937_64 random(static_cast<uint64_t>(t) * 7919 + 1);
            SDChar buffer[32];
            for (int i = 0; i < kValuesPerThread; ++i) {
                const double value = double_checks::doubleOf(random());
                SDStringRef out{32, buffer};
                const std::string expected = double_checks::expectedText(value);
                if (SDDoubleToString(&value, &out) != SD_OK || out.length != expected.size() ||
                    std::u16string(buffer, out.length) != std::u16string(expected.begin(), expected.end())) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
