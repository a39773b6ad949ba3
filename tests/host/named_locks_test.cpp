/*
 * Works the host's named locks through the table of function pointers kept in a global cell.
 * Creating the same name twice gives the same handle and raises its count, and destroying lowers
 * the count but leaves the lock usable. The tests share the one table and its locks, so each uses
 * lock names of its own, and a test that overwrites an entry must put it back.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

SYSLockTable* LockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return static_cast<SYSLockTable*>(address);
}

TEST(LockTable, DefaultEntriesShareOneCountedLockPerName) {
    SYSLockTable* table = LockTable();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->create, nullptr);
    ASSERT_NE(table->destroy, nullptr);
    ASSERT_NE(table->lock, nullptr);
    ASSERT_NE(table->unlock, nullptr);

    void* first = table->create("Test.Shared");
    void* second = table->create("Test.Shared");
    void* other = table->create("Test.Other");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_EQ(HostLockHandles("Test.Shared"), 2u);
    EXPECT_EQ(HostLockHandles("Test.Never"), 0u);

    table->destroy(first);
    EXPECT_EQ(HostLockHandles("Test.Shared"), 1u);
    table->destroy(second);
    table->destroy(second);  // one destroy too many is not counted below zero
    EXPECT_EQ(HostLockHandles("Test.Shared"), 0u);
    // The count had fallen to 0, yet the name still leads to the same address.
    EXPECT_EQ(table->create("Test.Shared"), first);  // the lock lives on
    table->destroy(first);
    table->destroy(other);
}

TEST(LockTable, LockIsRecursiveAndUsableAfterDestroy) {
    SYSLockTable* table = LockTable();
    void* handle = table->create("Test.Recursive");
    // The count is 0 from here on, and the handle must still lock.
    table->destroy(handle);
    table->lock(handle);
    // A lock that is not recursive would block its own thread here. Each lock needs its own
    // unlock: with one level left over, the other thread would wait and the join would never
    // return.
    table->lock(handle);
    bool otherGotIt = false;
    table->unlock(handle);
    table->unlock(handle);
    std::thread other([&] {
        table->lock(handle);
        otherGotIt = true;
        table->unlock(handle);
    });
    other.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(LockTable, LockExcludesOtherThreads) {
    SYSLockTable* table = LockTable();
    void* handle = table->create("Test.Exclusive");
    long counter = 0;  // unguarded but for the lock: a lost update shows a broken lock
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                table->lock(handle);
                // Read and write are separate steps, so two threads inside together could both
                // read 5 and both write 6, and the total would end below 80000.
                long seen = counter;
                counter = seen + 1;
                table->unlock(handle);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 4 * 20000);
    table->destroy(handle);
}

TEST(LockTable, NullHandleNamesNoLock) {
    SYSLockTable* table = LockTable();
    // Without a name there is no lock, and the other three entries must accept the null handle
    // that results.
    EXPECT_EQ(table->create(nullptr), nullptr);
    table->lock(nullptr);
    table->unlock(nullptr);
    table->destroy(nullptr);
}

TEST(LockTable, OverwrittenEntriesComeBack) {
    SYSLockTable* table = LockTable();
    // A copy of the entries, to compare with once the table has been overwritten and refilled.
    SYSLockTable saved = *table;
    table->lock = nullptr;
    SYSLockTable defaults{};
    // Fills a separate table first; the assignment below then replaces all entries of the shared
    // one.
    HostDefaultLockTable(&defaults);
    *table = defaults;
    EXPECT_EQ(table->lock, saved.lock);
    EXPECT_EQ(table->create, saved.create);
}

}  // namespace
