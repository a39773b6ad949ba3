#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "faults.h"
#include "registry/locking.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

SYSLockTable* LockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return static_cast<SYSLockTable*>(address);
}

// The default lock table with the "Data.SchemaAccess" handle in place, put
// back as it was afterwards.
class LockedOperation : public testing::Test {
protected:
    void SetUp() override {
        saved_ = *LockTable();
        HostDefaultLockTable(LockTable());
        savedHandle_ = tavsd::internal::lockHandle.load();
        tavsd::internal::lockHandle = LockTable()->create("Data.SchemaAccess");
    }
    void TearDown() override {
        LockTable()->destroy(tavsd::internal::lockHandle);
        tavsd::internal::lockHandle = savedHandle_;
        *LockTable() = saved_;
    }

private:
    SYSLockTable saved_{};
    void* savedHandle_ = nullptr;
};

// Runs a locked operation on another thread; false when it has not finished
// within a generous while (it waits on a lock that was never released). The
// thread is left behind then: the test has failed anyway.
bool OtherThreadRunsLockedOperation() {
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared] {
        tavsd::internal::lockedOperation(SD_OK, [](SDResult& result) { result = 1; });
        std::lock_guard guard(shared->mutex);
        shared->done = true;
        shared->finished.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    return shared->finished.wait_for(lock, std::chrono::seconds(60), [&] { return shared->done; });
}

TEST_F(LockedOperation, FaultReturnsTheResultAsItStoodAndReleasesTheLock) {
    struct Case {
        const char* name;
        void (*fault)();
    } cases[] = {
        {"access violation", [] { guardtest::StoreThroughNull(); }},
        {"C++ exception", [] { throw std::runtime_error("provider"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t before = HostTranslatedExceptionCount(nullptr);
        SDResult result = tavsd::internal::lockedOperation(SDERR_NOTFOUND, [&](SDResult& current) {
            current = SDERR_NOMEMORY;
            c.fault();
            current = SD_OK;
        });
        EXPECT_EQ(result, SDERR_NOMEMORY);
        EXPECT_EQ(HostTranslatedExceptionCount(nullptr), before + 1);
        EXPECT_TRUE(OtherThreadRunsLockedOperation());
    }
}

TEST_F(LockedOperation, LockAndUnlockOnceEachWithTheHandle) {
    static std::atomic<int> locks, unlocks;
    static std::atomic<void*> lockedWith;
    locks = 0;
    unlocks = 0;
    LockTable()->lock = [](void* handle) {
        ++locks;
        lockedWith = handle;
    };
    LockTable()->unlock = [](void* handle) {
        ++unlocks;
        EXPECT_EQ(handle, lockedWith.load());
    };
    SDResult result = tavsd::internal::lockedOperation(SD_OK, [](SDResult& current) {
        current = 5;
        guardtest::DivideByZero();
    });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(lockedWith.load(), tavsd::internal::lockHandle.load());
}

TEST_F(LockedOperation, AbsentEntriesStillRunTheBody) {
    LockTable()->lock = nullptr;
    LockTable()->unlock = nullptr;
    bool ran = false;
    EXPECT_EQ(tavsd::internal::lockedOperation(SDERR_NOTFOUND,
                                               [&](SDResult& current) {
                                                   ran = true;
                                                   current = SD_OK;
                                               }),
              SD_OK);
    EXPECT_TRUE(ran);
}

}  // namespace
