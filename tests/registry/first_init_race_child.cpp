// One fresh process of the first-SDInit race: a thread registers a module of
// 3000 records while another thread's first SDInit scans the install
// directory that the parent prepared (TAVSD_INSTALL_DIR). Exits 0 when the
// registration's body held the lock, the registry ends up holding exactly
// what the two calls put in it, and every call balances; a lost or doubled
// record, a corrupted heap or a sanitizer report ends it otherwise.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "registry/registry.h"
#include "schema_builder.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

namespace {

constexpr uint32_t RegisteredRecords = 3000;

// The host's lock table, wrapped to know whether this thread holds the lock.
SYSLockTable hostLocks;
thread_local int locksHeld = 0;
std::atomic<bool> calledUnlocked{false};

void countedLock(void* handle) {
    hostLocks.lock(handle);
    if (handle != nullptr) ++locksHeld;
}
void countedUnlock(void* handle) {
    if (handle != nullptr) --locksHeld;
    hostLocks.unlock(handle);
}

void wrapLockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    auto* table = static_cast<SYSLockTable*>(address);
    hostLocks = *table;
    table->lock = countedLock;
    table->unlock = countedUnlock;
}

// The module's entry points run inside SDRegisterModule's body, which must
// hold the lock.
uint32_t registeredCount() {
    if (locksHeld == 0) calledUnlocked = true;
    return RegisteredRecords;
}

SDResult registeredInfo(uint32_t index, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(static_cast<uint16_t>(5000 + index));
    return SD_OK;
}

int fail(const char* what, long value) {
    std::fprintf(stderr, "race child: %s (%ld)\n", what, value);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: first_init_race_child SCANNED_RECORDS", argc);
    const long scannedRecords = std::strtol(argv[1], nullptr, 10);

    wrapLockTable();
    std::atomic<int> ready{0};
    SDResult registered = -1, initialised = -1;
    auto startTogether = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
    };
    // Registration finds no registry until the first SDInit has made one:
    // it tries again until it does, so that some try meets the moment the
    // registry is being made.
    std::thread registering([&] {
        startTogether();
        do registered = SDRegisterModule(registeredCount, registeredInfo);
        while (registered == SDERR_NOTFOUND);
    });
    std::thread initialising([&] {
        startTogether();
        initialised = SDInit();
    });
    registering.join();
    initialising.join();

    if (calledUnlocked) return fail("a registration ran its body without the lock", 0);
    if (initialised != SD_OK) return fail("SDInit failed", initialised);
    if (registered != SD_OK) return fail("SDRegisterModule failed", registered);
    // The scanned records and one module's, each exactly once.
    const tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
    const long expected = scannedRecords + RegisteredRecords;
    if (registry == nullptr || registry->refCount != 1) return fail("no counted registry", 0);
    if (registry->schemaCount != expected) return fail("schema records held", registry->schemaCount);
    if (SDDeRegisterModule(registeredCount, registeredInfo) != SD_OK) {
        return fail("the registered module is gone", 0);
    }
    if (SDDeInit() != SD_OK || tavsd::internal::currentRegistry() != nullptr) return fail("teardown", 0);
    return 0;
}
