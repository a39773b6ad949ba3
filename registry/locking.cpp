#include "registry/locking.h"

#include "tavsd/tavhost.h"

namespace tavsd {

std::atomic<void*> SDLockHandle{nullptr};

namespace {

SYSLockTable* LockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return static_cast<SYSLockTable*>(address);
}

}  // namespace

void SDLockRegistry() {
    SYSLockTable* table = LockTable();
    if (table != nullptr && table->lock != nullptr) table->lock(SDLockHandle.load());
}

void SDUnlockRegistry() {
    SYSLockTable* table = LockTable();
    if (table != nullptr && table->unlock != nullptr) table->unlock(SDLockHandle.load());
}

}  // namespace tavsd
