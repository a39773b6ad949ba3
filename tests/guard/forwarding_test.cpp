// What the guard does not take goes on as if the guard were not there: to the
// handler installed before the first guard, or to the default action. Each
// case runs in a fresh child process, so that its handler is the one the
// guard finds when it installs its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "faults.h"
#include "registry/exception_guard.h"

namespace {

using namespace guardtest;

void Install(int signal, void (*handler)(int, siginfo_t*, void*), int flags, const sigset_t* mask = nullptr) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | flags;
    if (mask != nullptr) {
        action.sa_mask = *mask;
    } else {
        sigemptyset(&action.sa_mask);
    }
    sigaction(signal, &action, nullptr);
}

void InstallDisposition(int signal, void (*disposition)(int)) {
    struct sigaction action {};
    action.sa_handler = disposition;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Installs the guard's handlers over whatever is in place now.
void FirstGuard() {
    auto nothing = [] {};
    tavsd::internal::runUnderGuard(nothing);
}

template <class Body>
void Guarded(Body body) {
    tavsd::internal::runUnderGuard(body);
}

// Exits 40 for a sent signal, 41 for a fault.
void ExitBySource(int, siginfo_t* info, void*) { _exit(info->si_code > 0 ? 41 : 40); }

// Exits 50 when the mask of the previous handler's sigaction is in force.
void ExitByMask(int signal, siginfo_t*, void*) {
    sigset_t current;
    pthread_sigmask(SIG_BLOCK, nullptr, &current);
    _exit(sigismember(&current, SIGUSR1) == 1 && sigismember(&current, signal) == 1 ? 50 : 51);
}

void ReportAndReturn(int, siginfo_t*, void*) {
    const char text[] = "handler ran\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
}

class GuardForwarding : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GuardForwarding, SentSignalsGoToThePreviousHandlerEvenInsideAGuard) {
    EXPECT_EXIT(
        {
            Install(SIGSEGV, ExitBySource, 0);
            FirstGuard();
            Guarded([] { raise(SIGSEGV); });
        },
        testing::ExitedWithCode(40), "");
    EXPECT_EXIT(
        {
            Install(SIGBUS, ExitBySource, 0);
            FirstGuard();
            Guarded([] { kill(getpid(), SIGBUS); });
        },
        testing::ExitedWithCode(40), "");
}

TEST_F(GuardForwarding, FaultsOutsideEveryGuardGoToThePreviousHandler) {
    EXPECT_EXIT(
        {
            Install(SIGSEGV, ExitBySource, 0);
            FirstGuard();
            StoreThroughNull();
        },
        testing::ExitedWithCode(41), "");
    EXPECT_EXIT(
        {
            Install(SIGFPE, ExitBySource, 0);
            FirstGuard();
            DivideByZero();
        },
        testing::ExitedWithCode(41), "");
}

TEST_F(GuardForwarding, PreviousHandlerRunsWithItsMask) {
    EXPECT_EXIT(
        {
            sigset_t mask;
            sigemptyset(&mask);
            sigaddset(&mask, SIGUSR1);
            Install(SIGILL, ExitByMask, 0, &mask);
            FirstGuard();
            IllegalInstruction();
        },
        testing::ExitedWithCode(50), "");
}

TEST_F(GuardForwarding, ResetHandlerRunsOnceThenTheDefault) {
    EXPECT_EXIT(
        {
            Install(SIGSEGV, ReportAndReturn, SA_RESETHAND);
            FirstGuard();
            raise(SIGSEGV);
            raise(SIGSEGV);
            _exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "handler ran");
}

TEST_F(GuardForwarding, DefaultActionTakesFaultsAndSentSignals) {
    EXPECT_EXIT(
        {
            InstallDisposition(SIGSEGV, SIG_DFL);
            FirstGuard();
            StoreThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(
        {
            InstallDisposition(SIGFPE, SIG_DFL);
            FirstGuard();
            Guarded([] { raise(SIGFPE); });
        },
        testing::KilledBySignal(SIGFPE), "");
}

TEST_F(GuardForwarding, IgnoredSignalStaysIgnoredButAFaultIsNot) {
    EXPECT_EXIT(
        {
            InstallDisposition(SIGSEGV, SIG_IGN);
            FirstGuard();
            raise(SIGSEGV);
            StoreThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
