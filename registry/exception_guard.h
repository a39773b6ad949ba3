// The exception guard of the locked operations and of each provider call
// during the load.
//
// A guarded body runs with a recovery point of its own thread. A hardware
// fault raised by that thread inside the body (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL) or a C++ exception escaping the body ends it; the fault's code goes
// to SNTranslateException after the body has been left (never inside the
// signal handler) and runGuarded returns false. Guards nest (the innermost
// takes the fault) and work on many threads at once.
//
// A fault outside every guard, or a signal sent by kill or raise, goes to the
// handler that was installed before the first guard ran (with its mask and
// flags), or takes the default action, as if tavsd were not loaded. The
// first guard installs the handlers for the process; each thread's first
// guard gives it an alternate signal stack unless it has one, so that a stack
// overflow is caught too. Thread cancellation (abi::__forced_unwind) passes
// through.
//
// After a fault the guard restores what the jump skipped: the floating-point
// control words (rounding mode, exception masks), the signal mask, the C++
// catch blocks that the body was in, and the callback marks of the callbacks
// the body had entered (their modules may be released again). A body cut short by a fault or an
// exception leaves errno as it was when the guard was entered.
//
// When libtavsd is unloaded, the handlers that were there before the first
// guard are put back, as long as ours are still the installed ones; a handler
// installed after ours stays, and must not call ours once tavsd is gone.
//
// Limits: the frames a fault skips run no destructors and keep whatever locks
// they held; a fault inside malloc can leave the heap unusable; an exception
// that was unwinding when the fault came is not freed; a handler installed
// after the first guard that does not chain to the one before takes the
// faults first.
// Its platform half (handlers, recovery frames, alternate stacks, saved
// thread state) is exception_guard_posix.h.
#pragma once

#include <cstdint>

namespace tavsd::internal {

// Runs body(argument) under a guard; true when the body ran to its end.
bool runGuarded(void (*body)(void*), void* argument);

// Scopes of the thread that a jump out of a guarded body skips: the depth at
// entry, and the way back to it after a fault. The callback marks set it
// when the library loads; null where they are not linked in.
struct SkippedScopes {
    uint32_t (*depth)();
    void (*restore)(uint32_t depth);
};
extern constinit const SkippedScopes* skippedScopes;

// Runs body(argument) where no guard of this thread takes a fault: for code
// that must not be left by a jump (the dynamic loader, which holds its own
// lock while it runs a library's constructors and destructors). A fault there
// first writes `fatalNote` to stderr, then goes where it would go without
// tavsd (the handler installed before, or the default action: the process
// ends); a C++ exception that escapes the body writes the note and aborts.
// Guards entered inside the body work as usual.
void runUnguarded(const char* fatalNote, void (*body)(void*), void* argument);

template <class Body>
bool runUnderGuard(Body& body) {
    return runGuarded([](void* argument) { (*static_cast<Body*>(argument))(); }, &body);
}

}  // namespace tavsd::internal
