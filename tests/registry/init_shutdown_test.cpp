// SDInit and SDDeInit: reference counting, teardown, the lock table's calls,
// the 16-bit count's limit, and running out of memory at every allocation of
// the first SDInit.
#include <string>
#include <vector>

#include "registry/locking.h"
#include "registry_fixture.h"

namespace registry_test {
namespace {

using LifetimeTest = RegistryTest;

// As in a process where no locked operation has run yet.
void ForgetLockHandle() { tavsd::internal::lockHandle = nullptr; }

TEST_F(LifetimeTest, CountsCallsAndTearsDownOnTheLast) {
    InstallDirectory install;
    const std::string one = install.addProvider("provider_one", "libsd1_one.so");
    const std::string two = install.addProvider("provider_two", "libsd2_two.so");
    LockSpy spy;

    ASSERT_EQ(SDInit(), SD_OK);
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 2);
    EXPECT_EQ(SDDeInit(), SD_OK);
    ASSERT_NE(tavsd::internal::currentRegistry(), nullptr);
    EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{10, 20, 21}));
    EXPECT_TRUE(isLoaded(one));

    EXPECT_EQ(SDDeInit(), SD_OK);
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    EXPECT_FALSE(isLoaded(one));
    EXPECT_FALSE(isLoaded(two));
    EXPECT_EQ(SDDeInit(), SD_OK);  // nothing left to balance: changes nothing

    // create on every SDInit, destroy on every SDDeInit, all with the one handle.
    EXPECT_EQ(LockSpy::creates, 2);
    EXPECT_EQ(LockSpy::createdNames, (std::vector<std::string>{"Data.SchemaAccess", "Data.SchemaAccess"}));
    EXPECT_EQ(LockSpy::destroys, 3);
    EXPECT_EQ(LockSpy::locks, 5);
    EXPECT_EQ(LockSpy::unlocks, 5);
    void* handle = tavsd::internal::lockHandle.load();
    EXPECT_NE(handle, nullptr);
    for (void* used : LockSpy::lockedHandles) EXPECT_EQ(used, handle);
    for (void* given : LockSpy::destroyedHandles) EXPECT_EQ(given, handle);
}

TEST_F(LifetimeTest, DeInitWithoutRegistryStillLocksAndDestroys) {
    ForgetLockHandle();
    LockSpy spy;
    EXPECT_EQ(SDDeInit(), SD_OK);
    // Even the first call locks a real lock: it asks for the handle first.
    EXPECT_EQ(LockSpy::creates, 1);
    EXPECT_EQ(LockSpy::locks, 1);
    EXPECT_EQ(LockSpy::unlocks, 1);
    EXPECT_EQ(LockSpy::destroys, 1);
    ASSERT_NE(tavsd::internal::lockHandle.load(), nullptr);
    EXPECT_EQ(LockSpy::lockedHandles, std::vector<void*>{tavsd::internal::lockHandle.load()});
    EXPECT_EQ(LockSpy::destroyedHandles, std::vector<void*>{tavsd::internal::lockHandle.load()});
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
}

// Whichever locked operation comes first creates the lock, once; SDInit
// still asks for a handle on every call.
TEST_F(LifetimeTest, FirstLockedOperationCreatesTheLockOnce) {
    ForgetLockHandle();
    LockSpy spy;
    Module mine = module(0);
    EXPECT_EQ(SDRegisterModule(mine.count, mine.info), SDERR_NOTFOUND);
    EXPECT_EQ(SDDeRegisterModule(mine.count, mine.info), SDERR_NOTFOUND);
    EXPECT_EQ(LockSpy::creates, 1);
    void* handle = tavsd::internal::lockHandle.load();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(LockSpy::creates, 2);
    EXPECT_EQ(SDDeInit(), SD_OK);
    EXPECT_EQ(LockSpy::destroys, 1);
    EXPECT_EQ(LockSpy::locks, 4);
    for (void* used : LockSpy::lockedHandles) EXPECT_EQ(used, handle);
}

// A create that hands out no handle: nothing runs unlocked.
TEST_F(LifetimeTest, NoHandleNoBody) {
    ForgetLockHandle();
    LockSpy spy;
    LockSpy::refuseCreate = true;
    EXPECT_EQ(SDInit(), SDERR_NOMEMORY);
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    EXPECT_EQ(LockSpy::locks, 0);
    LockSpy::refuseCreate = false;
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

TEST_F(LifetimeTest, AbsentLockEntriesAreSkipped) {
    InstallDirectory install;
    install.addProvider("provider_one", "libsd1_one.so");
    LockSpy spy;
    spy.removeCreate();
    spy.removeLockAndUnlock();
    spy.removeDestroy();
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(schemaNumbers(), std::vector<uint16_t>{10});
    EXPECT_EQ(SDDeInit(), SD_OK);
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    EXPECT_EQ(LockSpy::creates + LockSpy::locks + LockSpy::unlocks + LockSpy::destroys, 0);
}

TEST_F(LifetimeTest, InitAfterTeardownScansAgain) {
    InstallDirectory install;
    install.addProvider("provider_one", "libsd1_one.so");
    ASSERT_EQ(SDInit(), SD_OK);
    SDDeInit();
    install.addProvider("provider_two", "libsd2_two.so");
    ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{10, 20, 21}));
    SDDeInit();
}

TEST_F(LifetimeTest, CountStopsAtItsWidth) {
    InstallDirectory install;
    for (int call = 0; call < 65535; ++call) ASSERT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(SDInit(), SDERR_TABLEFULL);
    EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 65535);
    for (int call = 0; call < 65534; ++call) SDDeInit();
    EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
    SDDeInit();
}

// Allocation n of the first SDInit fails, for n = 1, 2, ... until SDInit
// succeeds. Each failure reports SDERR_NOMEMORY and leaves no count; a module
// registered meanwhile survives the retry, which loads exactly what a clean
// first SDInit loads and leaks nothing once torn down.
TEST_F(LifetimeTest, OutOfMemoryAtEveryAllocationOfTheFirstInit) {
    InstallDirectory install;
    const std::string paths[] = {install.addProvider("provider_two", "libsd1_two.so"),
                                 install.addProvider("provider_seventeen", "libsd2_seventeen.so"),
                                 install.addProvider("provider_one", "libsd3_one.so")};
    std::vector<uint16_t> scanned{20, 21};
    for (uint16_t number = 100; number < 117; ++number) scanned.push_back(number);
    scanned.push_back(10);
    Module registered = module(0);
    scriptComplete(registered.script, 1, 7);

    bool succeeded = false;
    for (uint64_t failing = 1; !succeeded && failing < 200; ++failing) {
        SCOPED_TRACE(failing);
        HostHeapFailAt(failing);
        const SDResult result = SDInit();
        HostHeapFailAt(0);
        if (result == SD_OK) {
            succeeded = true;
            EXPECT_EQ(schemaNumbers(), scanned);
        } else {
            ASSERT_EQ(result, SDERR_NOMEMORY);
            std::vector<uint16_t> expected = scanned;
            if (tavsd::internal::currentRegistry() == nullptr) {
                EXPECT_EQ(failing, 1u) << "only the record's own allocation leaves no registry";
            } else {
                EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 0);
                EXPECT_EQ(SDDeInit(), SD_OK);  // nothing counted: changes nothing
                ASSERT_NE(tavsd::internal::currentRegistry(), nullptr);
                ASSERT_EQ(SDRegisterModule(registered.count, registered.info), SD_OK);
                expected.insert(expected.begin(), 7);
            }
            ASSERT_EQ(SDInit(), SD_OK);
            EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
            EXPECT_EQ(schemaNumbers(), expected);
            EXPECT_EQ(moduleLibraries().size(), expected.size() == scanned.size() ? 3u : 4u);
        }
        SDDeInit();
        EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
        for (const std::string& path : paths) EXPECT_FALSE(isLoaded(path)) << path;
        EXPECT_EQ(HostHeapBlocksInUse(), blocksAtStart());
    }
    EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace registry_test
