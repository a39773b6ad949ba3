// The platform half of the exception guard, for Linux: the fault handlers of
// the process (installed by the first guard, put back when libtavsd goes),
// the per-thread stack of recovery frames that those handlers jump to, the
// alternate signal stack, and the thread state a jump skips restoring (the
// floating-point control words, the signal mask, the C++ runtime's caught
// exceptions). exception_guard.cpp builds the guard's rules on top of it.
//
// It stays in libtavsd rather than in the host layer: the handlers and the
// frames belong to the guarded bodies of this library, and must go (handlers
// put back) when this library is unloaded, whoever keeps libtavhost.so.
#pragma once

#include <setjmp.h>
#include <signal.h>

#include <cfenv>
#include <cstdint>

namespace tavsd::internal {

// One guard of the thread. The handler jumps to `resume` with the fault's
// host code in `code` and the thread's signal mask at the fault in
// `faultMask`.
struct FaultFrame {
    sigjmp_buf resume;
    FaultFrame* outer;
    volatile uint32_t code;
    sigset_t faultMask;
};

// The frame's recovery point: must expand in the frame of the function that
// runs the body, since a jump can only return into a live frame. The handlers
// run with SA_NODEFER and an empty mask, so the mask need not be saved here
// (sigsetjmp(env, 0) costs no system call).
#define TAVSD_FAULT_RECOVERY_POINT(frame) sigsetjmp((frame).resume, 0)

// Installs the fault handlers unless ours are in place.
void ensureFaultHandlers();
// Gives the thread an alternate signal stack unless it has one, so that a
// stack overflow can be caught; checked once per thread.
void ensureAlternateSignalStack();

// The innermost frame of this thread, which takes the faults; null inside an
// unguarded body or outside every guard.
FaultFrame* innermostFaultFrame();
void setInnermostFaultFrame(FaultFrame* frame);

// The note written to stderr by a fault (or a terminate) inside the
// unguarded body this thread is in; null outside one.
const char* unguardedNote();
void setUnguardedNote(const char* note);

// Writes the note to stderr with write(2): usable in a signal handler.
void writeFatalNote(const char* note);

// What a guard saves on entry and puts back after a fault.
struct FloatingPointControl {
#if defined(__x86_64__) || defined(__i386__)
    uint32_t mxcsr;
    uint16_t x87;
#else
    fenv_t environment;
#endif
};

struct CaughtExceptionState {
    void* caught;
    unsigned int uncaught;
};

struct ThreadStateAtEntry {
    FloatingPointControl floatingPoint;
    CaughtExceptionState exceptions;
};

void saveThreadState(ThreadStateAtEntry& state);
// Puts back what the jump from the handler skipped, on the thread's own
// stack: the sanitizer's view of the skipped frames, the signal mask of the
// fault, the floating-point control words, and the catch blocks that the
// body had entered.
void restoreThreadStateAfterFault(const ThreadStateAtEntry& state, const FaultFrame& frame);

}  // namespace tavsd::internal
