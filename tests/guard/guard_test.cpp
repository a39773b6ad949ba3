/*
 * Runs bodies that fault, throw or end normally under runUnderGuard, then checks the result and
 * the state the thread is left in. Most tests go through GuardedCode, which combines the guard's
 * bool with the last code reported by HostTranslatedExceptionCount. That count runs on from test
 * to test and covers other threads too, so tests compare it with a value read beforehand. Rounding
 * mode and errno belong to the thread, so the tests of these set a known value first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <unwind.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <exception>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "faults.h"
#include "registry/exception_guard.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

using namespace guardtest;

// Runs `body` under a guard; the code SNTranslateException received last, or
// 0 when the body ran to its end.
uint32_t GuardedCode(const std::function<void()>& body) {
    std::function<void()> call = body;
    bool completed = tavsd::internal::runUnderGuard(call);
    uint32_t last = 0;
    HostTranslatedExceptionCount(&last);
    // The last code may come from an earlier call, so it is used only when this body was cut
    // short.
    return completed ? 0 : last;
}

// A page of a mapped file that was truncated under it: touching it raises
// SIGBUS.
class TruncatedMapping {
public:
    TruncatedMapping() {
        char name[] = "/tmp/tavsd-guard-XXXXXX";
        int descriptor = mkstemp(name);
        // The open descriptor, and later the mapping, keep the unnamed file alive, so no file is
        // left behind in /tmp.
        unlink(name);
        long page = sysconf(_SC_PAGESIZE);
        if (descriptor < 0 || ftruncate(descriptor, page) != 0) return;
        void* mapped = mmap(nullptr, static_cast<size_t>(page), PROT_READ, MAP_SHARED, descriptor, 0);
        // Cutting the file after mapping it leaves the address range valid with no file data
        // behind it, hence SIGBUS and not SIGSEGV. page_ stays null when a step fails, which the
        // test asserts against before touching it.
        if (mapped != MAP_FAILED && ftruncate(descriptor, 0) == 0) page_ = static_cast<char*>(mapped);
        close(descriptor);
        size_ = static_cast<size_t>(page);
    }
    ~TruncatedMapping() {
        if (page_ != nullptr) munmap(page_, size_);
    }
    const char* page() const { return page_; }

private:
    char* page_ = nullptr;
    size_t size_ = 0;
};

TEST(ExceptionGuard, EachFaultKindIsCaughtWithItsCode) {
    TruncatedMapping mapping;
    ASSERT_NE(mapping.page(), nullptr);
    struct Case {
        const char* name;
        std::function<void()> body;
        uint32_t code;
    } cases[] = {
        {"null store", [] { StoreThroughNull(); }, HOST_EXCEPTION_ACCESS_VIOLATION},
        {"integer divide by zero", [] { DivideByZero(); }, HOST_EXCEPTION_INT_DIVIDE_BY_ZERO},
        {"floating-point trap", [] { DivideFloatByZeroTrapped(); }, HOST_EXCEPTION_FLOAT_FAULT},
        {"illegal instruction", [] { IllegalInstruction(); }, HOST_EXCEPTION_ILLEGAL_INSTRUCTION},
        {"truncated mapping", [&] { Touch(mapping.page()); }, HOST_EXCEPTION_IN_PAGE_ERROR},
        {"stack overflow", [] { OverflowStack(); }, HOST_EXCEPTION_ACCESS_VIOLATION},
        {"C++ exception", [] { throw std::runtime_error("provider"); }, HOST_EXCEPTION_CPP},
        {"C++ exception of no class", [] { throw 7; }, HOST_EXCEPTION_CPP},
        {"no fault", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t before = HostTranslatedExceptionCount(nullptr);
        EXPECT_EQ(GuardedCode(c.body), c.code);
        // One fault must be translated exactly once; the "no fault" case must leave the count
        // alone.
        EXPECT_EQ(HostTranslatedExceptionCount(nullptr) - before, c.code != 0 ? 1u : 0u);
        // A caught fault leaves the guard usable on this thread.
        EXPECT_EQ(GuardedCode([] {}), 0u);
    }
}

TEST(ExceptionGuard, ForeignExceptionIsCaught) {
    // Static because exception_cleanup is a plain function pointer, so its lambda cannot capture.
    // Reset below in case the test is repeated in one process.
    static bool cleanedUp;
    cleanedUp = false;
    EXPECT_EQ(GuardedCode([] {
                  // Static so that the exception object outlives the body's frame, which unwinding
                  // discards.
                  static _Unwind_Exception foreign;
                  foreign = {};
                  foreign.exception_class = 0x4F54484552000000ull;  // not C++
                  foreign.exception_cleanup = [](_Unwind_Reason_Code, _Unwind_Exception*) { cleanedUp = true; };
                  // Returns only when the raise fails; the body would then end normally and
                  // GuardedCode would give 0.
                  _Unwind_RaiseException(&foreign);
              }),
              HOST_EXCEPTION_CPP);
    // The cleanup runs when a catcher disposes of the exception, so this shows that the guard did
    // not just drop it.
    EXPECT_TRUE(cleanedUp);
}

// An exhausted stack has no room for a signal handler, and alternate signal stacks are set per
// thread, so a thread other than the main one is tried too.
TEST(ExceptionGuard, StackOverflowOnAnotherThread) {
    uint32_t code = 0;
    std::thread([&] { code = GuardedCode([] { OverflowStack(); }); }).join();
    EXPECT_EQ(code, HOST_EXCEPTION_ACCESS_VIOLATION);
}

TEST(ExceptionGuard, GuardsNest) {
    bool outerFinished = false;
    uint32_t innerCode = 0;
    EXPECT_EQ(GuardedCode([&] {
                  // The inner guard takes this fault, so the outer body carries on and its own
                  // result is 0.
                  innerCode = GuardedCode([] { StoreThroughNull(); });
                  outerFinished = true;
              }),
              0u);
    EXPECT_EQ(innerCode, HOST_EXCEPTION_ACCESS_VIOLATION);
    EXPECT_TRUE(outerFinished);

    // A fault after an inner guard has ended goes to the outer one.
    EXPECT_EQ(GuardedCode([] {
                  GuardedCode([] {});
                  DivideByZero();
              }),
              HOST_EXCEPTION_INT_DIVIDE_BY_ZERO);
}

TEST(ExceptionGuard, ManyThreadsFaultAtOnce) {
    constexpr int threadCount = 8;
    constexpr int rounds = 300;
    const std::function<void()> bodies[] = {[] { StoreThroughNull(); }, [] { DivideByZero(); },
                                            [] { IllegalInstruction(); }, [] { throw std::logic_error("x"); }};
    uint64_t before = HostTranslatedExceptionCount(nullptr);
    std::latch start(threadCount);
    std::vector<int> caught(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < rounds; ++i) {
                // Neighbouring threads start on different kinds: in round 0 thread 0 stores
                // through null while thread 1 divides by zero. Over 300 rounds each thread meets
                // each of the four kinds 75 times.
                std::function<void()> body = bodies[(t + i) % 4];
                if (!tavsd::internal::runUnderGuard(body)) ++caught[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < threadCount; ++t) EXPECT_EQ(caught[t], rounds) << "thread " << t;
    // 8 threads times 300 rounds must give 2400; a lost concurrent update would show here.
    EXPECT_EQ(HostTranslatedExceptionCount(nullptr) - before, uint64_t{threadCount} * rounds);
}

TEST(ExceptionGuard, FloatingPointControlIsRestored) {
    // Upward is neither the default nor the mode the body sets, so finding it afterwards proves a
    // restore rather than a reset.
    ASSERT_EQ(fesetround(FE_UPWARD), 0);
    EXPECT_EQ(GuardedCode([] { SetRoundingThenFault(FE_DOWNWARD); }), HOST_EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(fegetround(), FE_UPWARD);                // x87 control word
    EXPECT_EQ(_MM_GET_ROUNDING_MODE(), _MM_ROUND_UP);  // MXCSR
    EXPECT_EQ(GuardedCode([] { DivideFloatByZeroTrapped(); }), HOST_EXCEPTION_FLOAT_FAULT);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    EXPECT_EQ(fegetexcept(), 0);  // the trap the body unmasked is masked again
    fesetround(FE_TONEAREST);
}

TEST(ExceptionGuard, BodyCutShortLeavesErrnoAsTheGuardFoundIt) {
    errno = 11;
    EXPECT_EQ(GuardedCode([] { SetErrnoThenFault(4242); }), HOST_EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(errno, 11);
    EXPECT_EQ(GuardedCode([] {
                  errno = 77;
                  throw 1;
              }),
              HOST_EXCEPTION_CPP);
    EXPECT_EQ(errno, 11);
    EXPECT_EQ(GuardedCode([] { errno = 78; }), 0u);
    EXPECT_EQ(errno, 78);  // a body that ends leaves what it set
}

TEST(ExceptionGuard, CatchBlocksTheFaultLeftAreEnded) {
    // The fault leaves the catch block without its normal exit, so the exception would still count
    // as being handled unless the guard ended it.
    EXPECT_EQ(GuardedCode([] { FaultWhileHandlingException(); }), HOST_EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(std::current_exception(), nullptr);
    EXPECT_EQ(std::uncaught_exceptions(), 0);

    // The caller's own catch block is not ended by the guard.
    try {
        throw std::runtime_error("caller's");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(GuardedCode([] { FaultWhileHandlingException(); }), HOST_EXCEPTION_ACCESS_VIOLATION);
        try {
            // A bare throw rethrows the exception now being handled, so it shows which one the
            // guard left current.
            throw;
        } catch (const std::runtime_error& again) {
            EXPECT_STREQ(again.what(), "caller's");
        }
    }
    EXPECT_EQ(std::current_exception(), nullptr);
}

// glibc cancels a thread by a forced unwind, which a catch-all must not swallow, so the guard has
// to let it through to the thread's end.
TEST(ExceptionGuard, ThreadCancellationPassesThrough) {
    static bool reachedAfterGuard;
    reachedAfterGuard = false;
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void*) -> void* {
                      auto body = [] {
                          // Cancellation is deferred by default: a request that comes early stays
                          // pending until a cancellation point such as this one.
                          for (;;) pthread_testcancel();
                      };
                      tavsd::internal::runUnderGuard(body);
                      reachedAfterGuard = true;
                      return nullptr;
                  },
                  nullptr),
              0);
    pthread_cancel(thread);
    void* result = nullptr;
    pthread_join(thread, &result);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_FALSE(reachedAfterGuard);
}

}  // namespace
