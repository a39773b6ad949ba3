// The locking sequence of the five locked operations (SDInit, SDDeInit,
// SDRegisterModule, SDDeRegisterModule, SDCreate): lock through the host's
// lock table, run the body under the exception guard, unlock, and return the
// result variable as the body left it.
#pragma once

#include <atomic>

#include "registry/exception_guard.h"
#include "tavsd/sdtypes.h"

namespace tavsd {

// Handle of the "Data.SchemaAccess" lock, written by every SDInit before it
// locks; concurrent SDInit calls write it while other operations read it.
extern std::atomic<void*> SDLockHandle;

// Calls the lock table's lock (or unlock) entry with SDLockHandle when the
// entry is present.
void SDLockRegistry();
void SDUnlockRegistry();

// body(SDResult& result) changes the result as it goes. The result lives in
// this frame, outside the guard's recovery point, and its address escapes to
// the guard, so a caught fault returns the value it held at that moment.
template <class Body>
SDResult SDLockedOperation(SDResult initial, Body&& body) {
    SDResult result = initial;
    SDLockRegistry();
    auto guarded = [&] { body(result); };
    SDGuarded(guarded);
    SDUnlockRegistry();
    return result;
}

}  // namespace tavsd
