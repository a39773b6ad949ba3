// The exception guard of the locked operations and of each provider call
// during the load.
//
// A guarded body runs with a recovery point of its own thread. A hardware
// fault raised by that thread inside the body (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL) or a C++ exception escaping the body ends it; the fault's code goes
// to SNTranslateException and SDRunGuarded returns false. Guards nest and
// work on many threads at once. A fault outside every guard, or a signal sent
// by kill or raise, goes to the handler that was installed before (or the
// default action), as if tavsd were not loaded.
//
// Limits: the frames a fault skips run no destructors and keep whatever locks
// they held; a fault inside malloc can leave the heap unusable.
#pragma once

namespace tavsd {

// Runs body(argument) under a guard; true when the body ran to its end.
bool SDRunGuarded(void (*body)(void*), void* argument);

template <class Body>
bool SDGuarded(Body& body) {
    return SDRunGuarded([](void* argument) { (*static_cast<Body*>(argument))(); }, &body);
}

}  // namespace tavsd
