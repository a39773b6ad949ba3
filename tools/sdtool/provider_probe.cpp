// The probe of one provider file in a process of its own. The process is a
// fresh image of sdtool (posix_spawn of /proc/self/exe), not a fork: a fork
// copies the parent's mappings, and the parent keeps every provider it has
// loaded so far, so each fork would cost more than the one before. The
// parent measures the time limit itself, since a constructor may ignore or
// block SIGALRM.
#include "provider_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors.h"
#include "tavsd/tavhost.h"

extern char** environ;

namespace sdtool {

namespace {

constexpr double kDefaultSeconds = 10;
constexpr double kFewestSeconds = 0.01;
constexpr double kMostSeconds = 3600;
// The probe's status when the file was loaded and unloaded without harm.
constexpr int kCameThrough = 73;

// Loads and unloads the file; faults, exits and the alarm end the process.
[[noreturn]] void probeHere(const SDChar* fullName, double seconds) {
    // A fault must end the process with its signal: not jump back into a
    // guard (a forked probe), nor go to a sanitizer's handler.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM}) std::signal(signal, SIG_DFL);
    alarm(static_cast<unsigned>(std::ceil(seconds)));
    if (void* library = UTLoadLibraryNP(fullName, 0)) UTFreeLibraryNP(library);
    _exit(kCameThrough);
}

std::string hexName(const SDChar* fullName) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const SDChar* unit = fullName; *unit != 0; ++unit) {
        for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(*unit >> shift) & 0xF];
    }
    return hex;
}

bool unhexName(const char* hex, std::u16string& name) {
    size_t length = std::strlen(hex);
    if (length == 0 || length % 4 != 0) return false;
    for (size_t i = 0; i < length; i += 4) {
        char digits[5] = {hex[i], hex[i + 1], hex[i + 2], hex[i + 3], 0};
        char* end = nullptr;
        unsigned long unit = std::strtoul(digits, &end, 16);
        if (end != digits + 4 || unit == 0) return false;
        name += static_cast<char16_t>(unit);
    }
    return true;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

pid_t spawnProbe(const SDChar* fullName, double seconds) {
    std::string hex = hexName(fullName);
    std::string limit = secondsText(seconds);
    char self[] = "/proc/self/exe";
    char argument[64];
    std::snprintf(argument, sizeof argument, "%s", kProbeArgument);
    char* argv[] = {self, argument, hex.data(), limit.data(), nullptr};

    // What the provider prints stays out of the report; every signal has its
    // default action and none is blocked, whatever sdtool inherited.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    if (posix_spawn(&child, self, &actions, &attributes, argv, environ) != 0) child = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Where /proc is missing: a fork, as dear as the parent is large.
pid_t forkProbe(const SDChar* fullName, double seconds) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
    }
    probeHere(fullName, seconds);
}

double secondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Waits for the child at most `seconds`; false when it is still running.
bool waitWithin(pid_t child, double seconds, int& status) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        // Readable once the child has ended.
        for (;;) {
            double left = seconds - secondsSince(start);
            if (left <= 0) break;
            pollfd watch{pidfd, POLLIN, 0};
            int ready = poll(&watch, 1, static_cast<int>(std::ceil(left * 1000)));
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) break;
        }
        close(pidfd);
        return waitpid(child, &status, WNOHANG) == child;
    }
    // No pidfd (an old kernel): ask again after pauses that grow to 20 ms.
    long pauseNs = 200'000;
    for (;;) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return true;
        if (ended < 0 && errno != EINTR) return false;
        if (secondsSince(start) >= seconds) return false;
        timespec pause{0, pauseNs};
        nanosleep(&pause, nullptr);
        pauseNs = pauseNs * 2 > 20'000'000 ? 20'000'000 : pauseNs * 2;
    }
}

}  // namespace

double probeTimeLimit() {
    const char* text = std::getenv("SDTOOL_PROBE_TIMEOUT");
    if (text == nullptr || *text == 0) return kDefaultSeconds;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (*end != 0 || !(seconds >= kFewestSeconds && seconds <= kMostSeconds))
        failUsage("SDTOOL_PROBE_TIMEOUT must be a number of seconds from 0.01 to 3600, not \"" + std::string(text) +
                  "\"");
    return seconds;
}

bool probeInOwnProcess(const SDChar* fullName, double seconds, std::string& refusal) {
    pid_t child = spawnProbe(fullName, seconds);
    if (child < 0) child = forkProbe(fullName, seconds);
    if (child < 0) return true;  // cannot tell: load it as SDInit would
    int status = 0;
    const std::string limit = secondsText(seconds) + " s";
    if (!waitWithin(child, seconds, status)) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        refusal = "its constructors or destructors did not finish within " + limit +
                  ", SIGALRM ignored or blocked: the probe was ended with SIGKILL";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCameThrough) return true;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        refusal = "its constructors or destructors did not finish within " + limit;
    } else if (WIFSIGNALED(status)) {
        refusal = std::string("its constructors or destructors end the process with signal ") +
                  std::to_string(WTERMSIG(status)) + " (" + sigabbrev_np(WTERMSIG(status)) + ")";
    } else {
        refusal = "its constructors or destructors exit the process (status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + ")";
    }
    return false;
}

int runProbeProcess(const char* encodedName, const char* seconds) {
    std::u16string name;
    char* end = nullptr;
    double limit = std::strtod(seconds, &end);
    if (!unhexName(encodedName, name) || *end != 0 || !(limit > 0)) return kExitUsage;
    probeHere(name.c_str(), limit);
}

}  // namespace sdtool
