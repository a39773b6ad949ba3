// Runs a scenario in a forked child with a time limit, for the cases where
// the fault is a hang: the test fails when the child overruns, instead of
// hanging the suite. The child leaves by the system call itself, so that no
// exit handler or sanitizer check of the parent's state runs in it.
#pragma once

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace lifetime_test {

// ThreadSanitizer keeps its own state of a thread until the last round of
// key destructors and ends it there, and does not follow a cancellation's
// unwind out of its interceptors: the cases that need either run in the
// other builds only.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

struct ChildEnd {
    bool timedOut = false;
    int status = 0;
    // 0 when the child exited with status 0 within the limit.
    bool clean() const { return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    std::string describe() const {
        if (timedOut) return "the child hung and was killed";
        if (WIFSIGNALED(status)) return "the child died of signal " + std::to_string(WTERMSIG(status));
        return "the child exited with status " + std::to_string(WEXITSTATUS(status));
    }
};

// `scenario` returns the child's exit status (0: as expected).
template <class Scenario>
ChildEnd runInChild(Scenario scenario, std::chrono::seconds limit = std::chrono::seconds(30)) {
    ChildEnd end;
    const pid_t child = fork();
    if (child == 0) syscall(SYS_exit_group, scenario());
    if (child < 0) {
        end.status = -1;
        return end;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t ended = waitpid(child, &end.status, WNOHANG);
        if (ended == child) return end;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &end.status, 0);
            end.timedOut = true;
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace lifetime_test
