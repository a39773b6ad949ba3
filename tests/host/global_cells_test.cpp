/*
 * Checks that the host's global cells exist once per process. The test binary and a probe library
 * loaded at run time must get the same addresses and see each other's stores, and an unknown cell
 * number must give an error and a null address.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

void* RegistryCell() {
    void* address = nullptr;
    UTGetGlobalData(HOST_CELL_REGISTRY, &address);
    return address;
}

SYSLockTable* LockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return static_cast<SYSLockTable*>(address);
}

TEST(GlobalCells, OneCellPerProcessWhicheverModuleAsks) {
    // RTLD_LOCAL keeps the probe's symbols out of the global lookup, so they are reached through
    // dlsym on this handle.
    void* library = dlopen(HOST_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto registryCell = reinterpret_cast<void* (*)()>(dlsym(library, "HostProbeRegistryCell"));
    auto lockTable = reinterpret_cast<void* (*)()>(dlsym(library, "HostProbeLockTable"));
    ASSERT_NE(registryCell, nullptr);
    ASSERT_NE(lockTable, nullptr);

    EXPECT_EQ(registryCell(), RegistryCell());
    EXPECT_EQ(lockTable(), LockTable());
    // What one module stores, the other reads.
    void** cell = static_cast<void**>(RegistryCell());
    EXPECT_EQ(*cell, nullptr);
    // This local dies with the test, so the cell must be null again before the test returns.
    int marker = 0;
    *cell = &marker;
    EXPECT_EQ(*static_cast<void**>(registryCell()), &marker);
    *cell = nullptr;
    dlclose(library);
}

TEST(GlobalCells, UnknownCellGivesNoAddress) {
    // Starts non-null, so a null afterwards shows that the failing call cleared it.
    void* address = &address;
    EXPECT_NE(UTGetGlobalData(100000, &address), 0);
    EXPECT_EQ(address, nullptr);
    address = &address;
    EXPECT_NE(SYSGetGlobalData(100000, &address), 0);
    EXPECT_EQ(address, nullptr);
}

}  // namespace
