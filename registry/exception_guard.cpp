// The exception guard's rules, on top of its platform half
// (exception_guard_posix.*): guards nest, the innermost takes the fault; a
// body cut short reports its code to the host after it has been left, never
// inside the handler, and leaves errno and the thread's callback marks as
// the guard found them; C++ exceptions
// of the body end it like a fault, thread cancellation passes through; an
// unguarded body names itself on stderr when it brings the process down.
#include "registry/exception_guard.h"

#include <cxxabi.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "registry/exception_guard_posix.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {

constinit const SkippedScopes* skippedScopes = nullptr;

namespace {

// Terminate handler while an runUnguarded body runs: the note of the thread
// that terminates, if it is in such a body, then the handler from before.
std::atomic<std::terminate_handler> terminateBefore{nullptr};

[[noreturn]] void terminateWithNote() {
    if (const char* note = unguardedNote()) writeFatalNote(note);
    if (std::terminate_handler before = terminateBefore.load(std::memory_order_relaxed)) before();
    std::abort();
}

// The body's C++ exceptions, foreign ones too; HOST_EXCEPTION_CPP when one
// escaped, else 0. Thread cancellation must go on unwinding. The forced
// unwind has no object to bind, which the null check would report, so that
// check is off here.
__attribute__((noinline, no_sanitize("null"))) uint32_t runCatchingExceptions(void (*body)(void*), void* argument,
                                                                              FaultFrame& frame) {
    try {
        body(argument);
        return 0;
    } catch (abi::__forced_unwind&) {
        setInnermostFaultFrame(frame.outer);
        throw;
    } catch (...) {
        return HOST_EXCEPTION_CPP;
    }
}

}  // namespace

// The forced unwind has no object to bind (see runCatchingExceptions).
__attribute__((no_sanitize("null"))) void runUnguarded(const char* fatalNote, void (*body)(void*), void* argument) {
    ensureFaultHandlers();
    FaultFrame* const outer = innermostFaultFrame();
    const char* const outerNote = unguardedNote();
    setInnermostFaultFrame(nullptr);
    setUnguardedNote(fatalNote);
    // The loader does not let an exception through: it terminates there.
    const std::terminate_handler outerTerminate = std::set_terminate(terminateWithNote);
    if (outerTerminate != terminateWithNote) terminateBefore.store(outerTerminate, std::memory_order_relaxed);
    try {
        body(argument);
    } catch (abi::__forced_unwind&) {
        setInnermostFaultFrame(outer);
        setUnguardedNote(outerNote);
        throw;
    } catch (...) {
        writeFatalNote(fatalNote);
        std::abort();
    }
    if (outerTerminate != terminateWithNote && std::get_terminate() == terminateWithNote)
        std::set_terminate(outerTerminate);
    setInnermostFaultFrame(outer);
    setUnguardedNote(outerNote);
}

bool runGuarded(void (*body)(void*), void* argument) {
    ensureFaultHandlers();
    ensureAlternateSignalStack();

    FaultFrame frame;
    frame.outer = innermostFaultFrame();
    frame.code = 0;
    // A body that is cut short leaves errno as the guard found it: the value
    // it held at the fault cannot be known, since layers between the kernel
    // and our handler (ThreadSanitizer) change errno and restore it only when
    // the handler returns.
    const int entryErrno = errno;
    ThreadStateAtEntry entryState;
    saveThreadState(entryState);
    // The callbacks entered inside the body whose scopes a jump skips (a
    // provider's entry point that converts through another module's code).
    const SkippedScopes* const scopes = skippedScopes;
    const uint32_t entryScopeDepth = scopes != nullptr ? scopes->depth() : 0;

    if (TAVSD_FAULT_RECOVERY_POINT(frame) != 0) {
        setInnermostFaultFrame(frame.outer);
        restoreThreadStateAfterFault(entryState, frame);
        if (scopes != nullptr) scopes->restore(entryScopeDepth);
        SNTranslateException(frame.code);
        errno = entryErrno;
        return false;
    }

    setInnermostFaultFrame(&frame);
    uint32_t thrown = runCatchingExceptions(body, argument, frame);
    setInnermostFaultFrame(frame.outer);
    if (thrown == 0) return true;
    SNTranslateException(thrown);
    errno = entryErrno;
    return false;
}

}  // namespace tavsd::internal
