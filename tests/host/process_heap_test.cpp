/*
 * Exercises the host heap through its counters and its failure hook. A request is counted even
 * when it fails, while a block counts as in use until it is freed. Counters and hook are shared
 * across tests and threads, so the tests compare differences from a starting value, and a test
 * that arms a failure also uses it up before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

using hosttest::Wide;

TEST(ProcessHeap, NthRequestFailsOnceAndIsCounted) {
    for (uint64_t nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE(nth);
        uint64_t before = HostHeapAllocationCount();
        int64_t inUse = HostHeapBlocksInUse();
        HostHeapFailAt(nth);
        std::vector<void*> blocks;
        // With nth at most 4, at least two requests follow the failing one and must succeed, which
        // shows that the hook disarms itself.
        for (uint64_t i = 1; i <= 6; ++i) {
            void* block = HostHeapAlloc(16);
            EXPECT_EQ(block == nullptr, i == nth) << "request " << i;
            if (block != nullptr) blocks.push_back(block);
        }
        EXPECT_EQ(HostHeapAllocationCount() - before, 6u);
        EXPECT_EQ(HostHeapBlocksInUse() - inUse, 5);
        for (void* block : blocks) HostHeapFree(block);
        EXPECT_EQ(HostHeapBlocksInUse(), inUse);
    }
}

TEST(ProcessHeap, FailedReAllocationKeepsTheOldBlock) {
    auto* block = static_cast<char*>(HostHeapAlloc(8));
    ASSERT_NE(block, nullptr);
    memcpy(block, "kept7!!", 8);
    HostHeapFailAt(1);
    // The caller still owns the old block after a null result, so the retry below can grow it.
    EXPECT_EQ(HostHeapReAlloc(block, 1 << 20), nullptr);
    EXPECT_STREQ(block, "kept7!!");
    auto* grown = static_cast<char*>(HostHeapReAlloc(block, 1 << 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "kept7!!");
    HostHeapFree(grown);
}

TEST(ProcessHeap, ZeroSizeAndNullAreBlocksLikeAnyOther) {
    int64_t inUse = HostHeapBlocksInUse();
    void* empty = HostHeapAlloc(0);
    ASSERT_NE(empty, nullptr);
    // Resizing to zero yields a live block instead of freeing, so two blocks remain: this one and
    // fromNull.
    void* stillThere = HostHeapReAlloc(empty, 0);
    ASSERT_NE(stillThere, nullptr);
    void* fromNull = HostHeapReAlloc(nullptr, 4);
    ASSERT_NE(fromNull, nullptr);
    EXPECT_EQ(HostHeapBlocksInUse() - inUse, 2);
    HostHeapFree(stillThere);
    HostHeapFree(fromNull);
    HostHeapFree(nullptr);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(ProcessHeap, HookFailsExactlyOneRequestAcrossThreads) {
    // The threads make 8 * 200 = 1600 requests together, so the 500th is certain to come.
    HostHeapFailAt(500);
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 200; ++i) {
                void* block = HostHeapAlloc(32);
                if (block == nullptr) ++failures[t];
                HostHeapFree(block);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    int total = 0;
    for (int count : failures) total += count;
    EXPECT_EQ(total, 1);
}

}  // namespace
