// The exception guard's fault handlers, recovery frames, alternate signal
// stack and saved thread state on Linux (x86 control words, the C++ ABI's
// exception globals). In this order: the fault codes, the per-thread state,
// the handlers and their forwarding to the handler from before, the
// alternate stack, the thread state a jump skips restoring.
//
// The handlers are installed by the first guard and stay. A fault raised by
// the thread's own instruction (si_code > 0) while the thread is inside a
// guard jumps back to the innermost recovery point; everything else goes to
// the handler that was installed before, as the kernel would have called it.
// The handlers run with SA_NODEFER and an empty mask, so the jump leaves the
// thread's signal mask as it was.
#include "registry/exception_guard_posix.h"

#include <cxxabi.h>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "tavsd/tavhost.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define TAVSD_HAVE_VALGRIND 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TAVSD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVSD_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TAVSD_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace tavsd::internal {
namespace {

struct FaultKind {
    int signal;
    uint32_t code;
};

constexpr FaultKind FaultKinds[] = {
    {SIGSEGV, HOST_EXCEPTION_ACCESS_VIOLATION},
    {SIGBUS, HOST_EXCEPTION_IN_PAGE_ERROR},
    {SIGILL, HOST_EXCEPTION_ILLEGAL_INSTRUCTION},
    {SIGFPE, HOST_EXCEPTION_FLOAT_FAULT},
};

uint32_t faultCode(int signal, int signalCode) {
    if (signal == SIGFPE && signalCode == FPE_INTDIV) return HOST_EXCEPTION_INT_DIVIDE_BY_ZERO;
    for (const FaultKind& kind : FaultKinds)
        if (kind.signal == signal) return kind.code;
    return HOST_EXCEPTION_ACCESS_VIOLATION;
}

// Read by the fault handler: initial-exec, so that reaching it never goes
// through the dynamic TLS resolver, which may allocate.
__attribute__((tls_model("initial-exec"))) thread_local FaultFrame* innermostFrame = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local const char* unguardedNoteText = nullptr;

struct sigaction previousActions[NSIG];
// Whether ours are installed; they go again when the library goes (and, for
// a copy linked into a program, at its exit), after which a late guard puts
// them back.
std::mutex handlersMutex;
std::atomic<bool> handlersInPlace{false};

// ---- Forwarding what the guard does not take ---------------------------------

void takeDefaultAction(int signal, bool raisedByFault) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault repeats when the instruction runs again; a sent signal must be
    // sent again. It is not blocked here (SA_NODEFER), so it arrives at once.
    if (!raisedByFault) raise(signal);
}

void forwardToPrevious(int signal, siginfo_t* info, void* context) {
    bool raisedByFault = info != nullptr && info->si_code > 0;
    struct sigaction previous = previousActions[signal];
    if (previous.sa_handler == SIG_DFL) return takeDefaultAction(signal, raisedByFault);
    if (previous.sa_handler == SIG_IGN) {
        // The kernel does not let a fault be ignored: it would repeat forever.
        if (raisedByFault) takeDefaultAction(signal, raisedByFault);
        return;
    }
    // glibc spells SA_RESETHAND as an unsigned constant (its top bit); sa_flags is an int.
    if (previous.sa_flags & static_cast<int>(SA_RESETHAND)) {
        previousActions[signal].sa_handler = SIG_DFL;
        previousActions[signal].sa_flags = 0;
    }
    // The mask the kernel would have set for that handler.
    sigset_t mask = previous.sa_mask;
    if (!(previous.sa_flags & SA_NODEFER)) sigaddset(&mask, signal);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &mask, &saved);
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else {
        previous.sa_handler(signal);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void onFault(int signal, siginfo_t* info, void* context) {
    FaultFrame* frame = innermostFrame;
    if (frame != nullptr && info != nullptr && info->si_code > 0) {
        frame->code = faultCode(signal, info->si_code);
        frame->faultMask = static_cast<ucontext_t*>(context)->uc_sigmask;
        siglongjmp(frame->resume, 1);
    }
    const char* note = unguardedNoteText;
    if (note != nullptr && info != nullptr && info->si_code > 0) {
        unguardedNoteText = nullptr;  // once, if the handler before ours returns
        writeFatalNote(note);
    }
    forwardToPrevious(signal, info, context);
}

void installHandlers() {
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const FaultKind& kind : FaultKinds) {
        // Saved before ours is in place, so a fault on another thread never
        // meets an empty slot.
        sigaction(kind.signal, nullptr, &previousActions[kind.signal]);
        sigaction(kind.signal, &action, nullptr);
    }
    handlersInPlace.store(true, std::memory_order_release);
}

// Runs when libtavsd leaves the process: our handlers would point into
// unmapped code. Only a handler that is still ours is replaced; one that was
// installed over ours may chain to it, which nobody can mend from here.
__attribute__((destructor)) void restorePreviousHandlers() {
    std::lock_guard hold(handlersMutex);
    if (!handlersInPlace.load(std::memory_order_acquire)) return;
    bool allRestored = true;
    for (const FaultKind& kind : FaultKinds) {
        struct sigaction current {};
        const bool ours = sigaction(kind.signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
                          current.sa_sigaction == onFault;
        if (ours) {
            sigaction(kind.signal, &previousActions[kind.signal], nullptr);
        } else {
            allRestored = false;
        }
    }
    // A later guard installs them again only over what was there before:
    // over a handler that may chain to ours it would make a loop.
    if (allRestored) handlersInPlace.store(false, std::memory_order_release);
}

// ---- Alternate signal stack, so that a stack overflow can be caught ---------

class AlternateStack {
public:
    ~AlternateStack() {
        if (base_ == nullptr) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == usable()) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
#ifdef TAVSD_HAVE_VALGRIND
        VALGRIND_STACK_DEREGISTER(valgrindId_);
        if (threadStackId_ != 0) VALGRIND_STACK_DEREGISTER(threadStackId_);
#endif
        munmap(base_, size_);
    }

    // Gives the thread a stack unless it has one (sanitizers install their
    // own).
    void ensure() {
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t room = std::max<size_t>(64 * 1024, 4 * static_cast<size_t>(sysconf(_SC_SIGSTKSZ)));
        room = (room + page - 1) / page * page;
        void* base = mmap(nullptr, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED) return;
        mprotect(base, page, PROT_NONE);  // guard page below the stack
        base_ = base;
        size_ = room + page;
        page_ = page;
        stack_t stack{};
        stack.ss_sp = usable();
        stack.ss_size = room;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(base_, size_);
            base_ = nullptr;
            return;
        }
#ifdef TAVSD_HAVE_VALGRIND
        // Valgrind takes the jump from this stack back to the thread's own
        // for a stack switch only when both stacks are registered; it
        // registers the main thread's itself.
        if (RUNNING_ON_VALGRIND) {
            valgrindId_ = VALGRIND_STACK_REGISTER(usable(), static_cast<char*>(base_) + size_);
            pthread_attr_t attributes;
            if (getpid() != gettid() && pthread_getattr_np(pthread_self(), &attributes) == 0) {
                void* low = nullptr;
                size_t size = 0;
                if (pthread_attr_getstack(&attributes, &low, &size) == 0)
                    threadStackId_ = VALGRIND_STACK_REGISTER(low, static_cast<char*>(low) + size);
                pthread_attr_destroy(&attributes);
            }
        }
#endif
    }

private:
    void* usable() const { return static_cast<char*>(base_) + page_; }

    void* base_ = nullptr;
    size_t size_ = 0;
    size_t page_ = 0;
#ifdef TAVSD_HAVE_VALGRIND
    unsigned valgrindId_ = 0;
    unsigned threadStackId_ = 0;
#endif
};

thread_local AlternateStack alternateStack;
// Kept apart from the stack object, whose destructor makes every access to it
// go through the thread's initialisation check.
__attribute__((tls_model("initial-exec"))) thread_local bool alternateStackChecked = false;

}  // namespace

void ensureAlternateSignalStack() {
    if (alternateStackChecked) return;
    alternateStackChecked = true;
    alternateStack.ensure();
}

// ---- State that the jump skips restoring ---------------------------------

namespace {

// The x87 and SSE control words: the kernel gives a handler default ones, and
// leaving it by a jump keeps them, which would silently change the thread's
// rounding mode and exception masks.
inline void saveFloatingPointControl(FloatingPointControl& control) {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("stmxcsr %0" : "=m"(control.mxcsr));
    __asm__ volatile("fnstcw %0" : "=m"(control.x87));
#else
    fegetenv(&control.environment);
#endif
}

inline void restoreFloatingPointControl(const FloatingPointControl& control) {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("fnclex");
    __asm__ volatile("fldcw %0" : : "m"(control.x87));
    __asm__ volatile("ldmxcsr %0" : : "m"(control.mxcsr));
#else
    fesetenv(&control.environment);
#endif
}

// The C++ ABI's per-thread exception state (its first two fields are fixed by
// the ABI).
struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

ExceptionGlobals* threadExceptions() { return reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals()); }

// Ends the catch blocks that the body entered and the jump left, so that
// their exceptions are freed, and forgets exceptions that were unwinding.
void restoreExceptionState(const CaughtExceptionState& entry) {
    ExceptionGlobals* globals = threadExceptions();
    for (int i = 0; i < 4096 && globals->caughtExceptions != entry.caught && globals->caughtExceptions != nullptr; ++i)
        abi::__cxa_end_catch();
    globals->uncaughtExceptions = entry.uncaught;
}

}  // namespace

FaultFrame* innermostFaultFrame() { return innermostFrame; }
void setInnermostFaultFrame(FaultFrame* frame) { innermostFrame = frame; }
const char* unguardedNote() { return unguardedNoteText; }
void setUnguardedNote(const char* note) { unguardedNoteText = note; }

void writeFatalNote(const char* note) {
    size_t length = strlen(note);  // async-signal-safe
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, note, length);
        if (written <= 0) return;
        note += written;
        length -= static_cast<size_t>(written);
    }
}

void ensureFaultHandlers() {
    if (handlersInPlace.load(std::memory_order_acquire)) return;
    std::lock_guard hold(handlersMutex);
    if (!handlersInPlace.load(std::memory_order_relaxed)) installHandlers();
}

void saveThreadState(ThreadStateAtEntry& state) {
    saveFloatingPointControl(state.floatingPoint);
    const ExceptionGlobals* globals = threadExceptions();
    state.exceptions = {globals->caughtExceptions, globals->uncaughtExceptions};
}

void restoreThreadStateAfterFault(const ThreadStateAtEntry& state, const FaultFrame& frame) {
#ifdef TAVSD_ADDRESS_SANITIZER
    // The skipped frames' stack poisoning; done here, on the thread's own
    // stack, since the jump's own clean-up ran on the signal stack.
    __asan_handle_no_return();
#endif
    // Our handlers block nothing, but a layer between the kernel and them
    // may have (ThreadSanitizer blocks every signal): the jump keeps the
    // handler's mask, and a later fault while blocked would kill the process.
    // A system call, but only when a fault was caught.
    pthread_sigmask(SIG_SETMASK, &frame.faultMask, nullptr);
    restoreFloatingPointControl(state.floatingPoint);
    restoreExceptionState(state.exceptions);
}

}  // namespace tavsd::internal
