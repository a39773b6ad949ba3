// The locking sequence of the locked operations (SDInit, SDDeInit,
// SDRegisterModule, SDDeRegisterModule, SDCreate, and the registry search of
// SDGetNamespaceId): lock through the host's lock table, run the body under
// the exception guard, unlock, and return the result variable as the body
// left it.
#pragma once

#include <atomic>

#include "registry/exception_guard.h"
#include "registry/reentry.h"
#include "tavsd/provider.h"

namespace tavsd::internal {

// Handle of the "Data.SchemaAccess" lock. Every SDInit stores the one the
// lock table's create hands it; a locked operation that finds none yet asks
// create for one first, so that no body ever runs before the lock exists.
extern std::atomic<void*> lockHandle;

// SDInit's call of the lock table's create, made before it locks.
void createLockHandle();
// SDDeInit's call of the lock table's destroy, made after it unlocks: gives
// up one handle; the lock stays usable for the other holders.
void destroyLockHandle();
// Hold and give back the mutex under which a handle is asked for, across
// fork: a thread that holds it only calls the lock table's create.
void holdHandleCreation();
void releaseHandleCreation();

// Locks through the lock table and returns the handle it locked with, which
// the unlock must be given: a handle stored meanwhile by another thread's
// SDInit must not be unlocked here. `obtained` is false when the lock table
// has a create entry but handed out no handle: the body must not run.
void* lockRegistry(bool& obtained);
void unlockRegistry(void* handle);

// body(SDResult& result) changes the result as it goes. The result lives in
// this frame, outside the guard's recovery point, and its address escapes to
// the guard, so a caught fault returns the value it held at that moment.
template <class Body>
SDResult lockedOperation(SDResult initial, Body&& body) {
    bool obtained = false;
    void* handle = lockRegistry(obtained);
    if (!obtained) return SDERR_NOMEMORY;
    // Given back on every way out: also the forced unwind of a thread
    // cancelled inside the body, which the guard lets through.
    struct Hold {
        void* handle;
        ~Hold() { unlockRegistry(handle); }
    } hold{handle};
    SDResult result = initial;
    auto guarded = [&] { body(result); };
    runUnderGuard(guarded);
    return result;
}

// A locked operation that changes the registry. Refused with SDERR_REENTERED,
// before anything is locked or changed, when this thread is inside a
// provider's entry point that a locked operation called.
template <class Body>
SDResult registryChange(SDResult initial, Body&& body) {
    if (insideEntryPoint()) return SDERR_REENTERED;
    return lockedOperation(initial, static_cast<Body&&>(body));
}

}  // namespace tavsd::internal
