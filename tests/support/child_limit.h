// Child processes that must end within a time: one still running at its
// deadline is killed, so that a hang fails its test instead of holding up
// the suite.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace support {

// What waitWithin gives for a child that was killed at its deadline.
inline constexpr int kChildOverran = -1;

// The child's wait status, or kChildOverran.
inline int waitWithin(pid_t child, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0) return kChildOverran;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return kChildOverran;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline bool endedCleanly(int status) {
    return status != kChildOverran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ends a forked child with `code` by the system call itself: a sanitizer's
// exit checks would count the parent's threads, which the child does not
// have, and the parent's atexit work is not the child's to do.
[[noreturn]] inline void leaveChild(int code) {
    syscall(SYS_exit_group, code);
    __builtin_unreachable();
}

// Runs `body` (which returns an exit code) in a child process of its own and
// waits for it at most `limit`.
template <class Body>
int runInChildWithin(std::chrono::milliseconds limit, Body&& body) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const pid_t child = fork();
    if (child == 0) leaveChild(body());
    if (child < 0) return kChildOverran;
    return waitWithin(child, deadline);
}

}  // namespace support
