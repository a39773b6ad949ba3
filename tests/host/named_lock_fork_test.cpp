// fork against the host's named locks: the table imposes no order on the
// host's own nesting, and a child can take every lock that a thread other
// than the forking one held at the fork. Each case runs in a child of the
// test (the harness), so that a fork that deadlocks fails the case instead
// of hanging it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "child_limit.h"
#include "tavsd/tavhost.h"

namespace {

using namespace std::chrono_literals;

SYSLockTable& Table() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return *static_cast<SYSLockTable*>(address);
}

// 0 when the child takes and gives back each lock within the harness's
// limit (a lock left held would block it).
int childTakes(void* first, void* second) {
    SYSLockTable& table = Table();
    table.lock(first);
    table.lock(second);
    table.unlock(second);
    table.unlock(first);
    return 0;
}

TEST(NamedLockFork, LockHeldByAnotherThreadIsFreeInTheChild) {
    const int harness = support::runInChildWithin(20s, [] {
        SYSLockTable& table = Table();
        void* other = table.create("fork.other");
        void* mine = table.create("fork.mine");
        std::atomic<int> stage{0};
        // Holds its lock across the fork and lets go only once fork returned.
        std::thread holder([&] {
            table.lock(other);
            stage = 1;
            while (stage != 2) std::this_thread::sleep_for(1ms);
            table.unlock(other);
        });
        while (stage != 1) std::this_thread::sleep_for(1ms);
        table.lock(mine);
        table.lock(mine);
        const pid_t child = fork();
        // The forking thread's own lock stays held in the child, at its depth.
        if (child == 0) {
            table.unlock(mine);
            table.unlock(mine);
            support::leaveChild(childTakes(other, mine));
        }
        stage = 2;
        holder.join();
        table.unlock(mine);
        table.unlock(mine);
        const int status = support::waitWithin(child, std::chrono::steady_clock::now() + 10s);
        // The parent's locks work on as before.
        childTakes(other, mine);
        return support::endedCleanly(status) ? 0 : 1;
    });
    EXPECT_TRUE(support::endedCleanly(harness))
        << (harness == support::kChildOverran ? "fork waited for another thread's lock"
                                              : "the child could not take the locks");
}

// A host thread nests "outer" then "inner" (created in that order) while
// another forks over and over.
constexpr int Forks = 300;

TEST(NamedLockFork, ForkDoesNotDeadlockWithTheHostsNestingOrder) {
    const int harness = support::runInChildWithin(30s, [] {
        SYSLockTable& table = Table();
        void* outer = table.create("fork.outer");
        void* inner = table.create("fork.inner");
        std::atomic<bool> stop{false};
        std::thread nesting([&] {
            while (!stop) {
                table.lock(outer);
                table.lock(inner);
                table.unlock(inner);
                table.unlock(outer);
            }
        });
        int failed = 0;
        for (int round = 0; round < Forks; ++round) {
            const pid_t child = fork();
            if (child == 0) support::leaveChild(childTakes(outer, inner));
            const int status = support::waitWithin(child, std::chrono::steady_clock::now() + 10s);
            if (!support::endedCleanly(status)) ++failed;
        }
        stop = true;
        nesting.join();
        return failed == 0 ? 0 : 1;
    });
    EXPECT_TRUE(support::endedCleanly(harness))
        << (harness == support::kChildOverran ? "a fork deadlocked with the nesting thread"
                                              : "a child could not take the locks");
}

}  // namespace
