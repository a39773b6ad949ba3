// The registry lock: the host's named lock, whose handle is created once
// before the first locked body runs, then taken and given back around each
// locked operation.
#include "registry/locking.h"

#include <mutex>

#include "tavsd/tavhost.h"

namespace tavsd::internal {

std::atomic<void*> lockHandle{nullptr};

namespace {

constexpr const char* kSchemaLockName = "Data.SchemaAccess";

// Serialises the lock table's create calls with the first use of the handle,
// so that the lock is created once when no SDInit has stored a handle yet,
// whichever locked operation comes first.
std::mutex handleCreation;

// The host's lock table, fetched afresh before each use of an entry.
SYSLockTable* lockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return static_cast<SYSLockTable*>(address);
}

// The stored handle, or one asked for now when none is stored. False when
// the lock table can create handles but gave none.
bool handleForUse(void*& handle) {
    handle = lockHandle.load(std::memory_order_acquire);
    if (handle != nullptr) return true;
    std::lock_guard creating(handleCreation);
    handle = lockHandle.load(std::memory_order_acquire);
    if (handle != nullptr) return true;
    SYSLockTable* table = lockTable();
    if (table == nullptr || table->create == nullptr) return true;  // the host has no locks: run unlocked
    handle = table->create(kSchemaLockName);
    lockHandle.store(handle, std::memory_order_release);
    return handle != nullptr;
}

}  // namespace

void createLockHandle() {
    std::lock_guard creating(handleCreation);
    SYSLockTable* table = lockTable();
    if (table == nullptr || table->create == nullptr) return;
    void* handle = table->create(kSchemaLockName);
    // A create that fails must not take away the handle others lock with.
    if (handle != nullptr || lockHandle.load(std::memory_order_relaxed) == nullptr) {
        lockHandle.store(handle, std::memory_order_release);
    }
}

void holdHandleCreation() { handleCreation.lock(); }
void releaseHandleCreation() { handleCreation.unlock(); }

void destroyLockHandle() {
    SYSLockTable* table = lockTable();
    if (table != nullptr && table->destroy != nullptr) table->destroy(lockHandle.load());
}

void* lockRegistry(bool& obtained) {
    void* handle = nullptr;
    obtained = handleForUse(handle);
    if (!obtained) return nullptr;
    SYSLockTable* table = lockTable();
    if (table != nullptr && table->lock != nullptr) table->lock(handle);
    return handle;
}

void unlockRegistry(void* handle) {
    SYSLockTable* table = lockTable();
    if (table != nullptr && table->unlock != nullptr) table->unlock(handle);
}

}  // namespace tavsd::internal
