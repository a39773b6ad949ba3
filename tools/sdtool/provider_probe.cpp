// The probe of one provider file in a process of its own. The process is a
// fresh image of sdtool (posix_spawn of /proc/self/exe), not a fork: a fork
// copies the parent's mappings, so each fork would cost more as the parent
// grows. The probe reports what it found as it goes, one line per step on a
// pipe, so that the parent knows where a probe that ended early was: in the
// loader, in an entry point, or unloading. The parent measures the time limit
// itself, since a constructor may ignore or block SIGALRM.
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
#include <string_view>
#include <vector>

#include "errors.h"
#include "tavsd/tavhost.h"
#include "text.h"

extern char** environ;

namespace sdtool {

namespace {

constexpr double kDefaultSeconds = 10;
constexpr double kFewestSeconds = 0.01;
constexpr double kMostSeconds = 3600;
// The probe's status when the file was inspected and unloaded without harm.
constexpr int kCameThrough = 73;

// The probe's report descriptor in a spawned probe process.
constexpr int kReportDescriptor = 3;

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::string unhexText(std::string_view hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes += static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1]));
    }
    return bytes;
}

// A record may break the length rules: read no further than its array.
template <size_t N>
std::string boundedText(const SDChar (&text)[N]) {
    uint32_t length = 0;
    while (length < N && text[length] != 0) ++length;
    return toUtf8(text, length);
}

// One line of the report; a parent that is gone is no matter.
void tell(int report, const std::string& line) {
    std::string text = line + "\n";
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(report, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

// Inspects the file as the scan would and reports each step; faults, exits
// and the alarm end the process. The report's lines: "O outcome detail"
// once the file is loaded or passed over, then for a loaded one "A" before
// its entry points are called, "T" for too many schemas or "S index rule
// number uri prefix" per record, and "D" before it is unloaded.
[[noreturn]] void probeHere(const SDChar* fileName, double seconds, int report) {
    // A fault must end the process with its signal: not jump back into a
    // guard (a forked probe), nor go to a sanitizer's handler.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM}) std::signal(signal, SIG_DFL);
    alarm(static_cast<unsigned>(std::ceil(seconds)));
    SDChar fullName[tavsd::internal::kFullNameRoom];
    SDModuleEntry entry{};
    const char* detail = nullptr;
    tavsd::internal::ProbeOutcome outcome = tavsd::internal::providerFullName(fileName, fullName);
    if (outcome == tavsd::internal::ProbeOutcome::Loaded) {
        // Nothing recovers a fault inside the loader: it ends this process.
        constexpr tavsd::internal::LibraryCalls kPlainCalls{[](const SDChar* name) { return UTLoadLibraryNP(name, 0); },
                                                            [](void* library) { UTFreeLibraryNP(library); }};
        outcome = tavsd::internal::loadProviderCandidate(fullName, kPlainCalls, entry, detail);
    }
    tell(report, "O " + std::to_string(static_cast<int>(outcome)) + " " + hexText(detail != nullptr ? detail : ""));
    if (outcome == tavsd::internal::ProbeOutcome::Loaded) {
        tell(report, "A");
        const uint32_t count = entry.getSchemaCount();
        if (count > SD_MAX_MODULE_SCHEMAS) tell(report, "T");
        for (uint32_t index = 0; count <= SD_MAX_MODULE_SCHEMAS && index < count; ++index) {
            // The provider fills a cleared record, as the scan gives it.
            SDSchemaInfo info;
            std::memset(&info, 0, sizeof info);
            entry.getSchemaInfo(index, &info);
            tell(report, "S " + std::to_string(index) + " " +
                             std::to_string(static_cast<int>(tavsd::internal::judgeSchema(info))) + " " +
                             std::to_string(info.namespaceNumber) + " " + hexText(boundedText(info.uri)) + " " +
                             hexText(boundedText(info.prefix)));
        }
        tell(report, "D");
        UTFreeLibraryNP(entry.library);
    }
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

// Starts the probe of `fileName`, its report going to `report` (which the
// child sees as kReportDescriptor); -1 when no process could be started.
pid_t spawnProbe(const SDChar* fileName, double seconds, int report) {
    std::string hex = hexName(fileName);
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
    posix_spawn_file_actions_adddup2(&actions, report, kReportDescriptor);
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
pid_t forkProbe(const SDChar* fileName, double seconds, int report) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
    }
    probeHere(fileName, seconds, report);
}

double secondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Appends what the report holds now to `text`; false once it has ended.
bool readReport(int report, std::string& text) {
    char block[4096];
    for (;;) {
        ssize_t n = read(report, block, sizeof block);
        if (n > 0) {
            text.append(block, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Reads the child's report until the child has ended, at most `seconds`;
// false when it is still running. A large report never fills the pipe, and
// a grandchild that keeps the pipe open does not hold the parent.
bool collectWithin(pid_t child, int report, double seconds, std::string& text, int& status) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Readable once the child has ended; without it (an old kernel), ask
    // again after pauses that grow to 20 ms.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    bool reading = true;
    int pauseMs = 1;
    bool ended = false;
    for (;;) {
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child || (reaped < 0 && errno != EINTR)) {
            ended = reaped == child;
            break;
        }
        const double left = seconds - secondsSince(start);
        if (left <= 0) break;
        pollfd watch[2];
        nfds_t count = 0;
        if (reading) watch[count++] = pollfd{report, POLLIN, 0};
        if (pidfd >= 0) watch[count++] = pollfd{pidfd, POLLIN, 0};
        int wait = static_cast<int>(std::ceil(left * 1000));
        if (pidfd < 0) {
            wait = wait < pauseMs ? wait : pauseMs;
            pauseMs = pauseMs * 2 > 20 ? 20 : pauseMs * 2;
        }
        if (poll(watch, count, wait) > 0 && reading && watch[0].revents != 0) reading = readReport(report, text);
    }
    if (reading) readReport(report, text);
    if (pidfd >= 0) close(pidfd);
    return ended;
}

// The report's lines, read into `probe`. Returns the last step seen: 'O',
// 'A', 'D', or 0 when the file was not reached.
char readSteps(const std::string& text, FileProbe& probe) {
    char step = 0;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string_view line(text.data() + at, end - at);
        std::vector<std::string_view> fields;
        for (size_t from = 0;;) {
            size_t space = line.find(' ', from);
            fields.push_back(line.substr(from, space == std::string_view::npos ? space : space - from));
            if (space == std::string_view::npos) break;
            from = space + 1;
        }
        auto number = [&](size_t i) {
            return i < fields.size() ? std::strtoul(std::string(fields[i]).c_str(), nullptr, 10) : 0;
        };
        auto textAt = [&](size_t i) { return i < fields.size() ? unhexText(fields[i]) : std::string(); };
        if (fields[0] == "O") {
            step = 'O';
            probe.outcome = static_cast<tavsd::internal::ProbeOutcome>(number(1));
            probe.detail = textAt(2);
        } else if (fields[0] == "A") {
            step = 'A';
        } else if (fields[0] == "T") {
            probe.end = ProviderEnd::TooManySchemas;
        } else if (fields[0] == "S") {
            probe.schemas.push_back(ProbedSchema{static_cast<uint32_t>(number(1)),
                                                 static_cast<tavsd::internal::SchemaRule>(number(2)),
                                                 static_cast<uint32_t>(number(3)), textAt(4), textAt(5)});
        } else if (fields[0] == "D") {
            step = 'D';
        }
    }
    return step;
}

FileProbe refused(std::string why) {
    FileProbe probe;
    probe.outcome = tavsd::internal::ProbeOutcome::Refused;
    probe.detail = std::move(why);
    return probe;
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

FileProbe probeInOwnProcess(const SDChar* fileName, double seconds) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return refused("no pipe for its probe process: " + std::string(strerror(errno)));
    // Out of the way of the descriptors that the spawn sets up.
    const int writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kReportDescriptor + 1);
    close(ends[1]);
    if (writeEnd < 0) {
        close(ends[0]);
        return refused("no pipe for its probe process: " + std::string(strerror(errno)));
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    pid_t child = spawnProbe(fileName, seconds, writeEnd);
    if (child < 0) child = forkProbe(fileName, seconds, writeEnd);
    close(writeEnd);
    if (child < 0) {
        close(ends[0]);
        return refused("no probe process could be started: " + std::string(strerror(errno)));
    }
    int status = 0;
    std::string text;
    const std::string limit = secondsText(seconds) + " s";
    const bool finished = collectWithin(child, ends[0], seconds, text, status);
    close(ends[0]);
    if (!finished) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    FileProbe probe;
    const char step = readSteps(text, probe);
    if (finished && WIFEXITED(status) && WEXITSTATUS(status) == kCameThrough && step != 0) return probe;
    // Ended inside an entry point: the provider is passed over with the
    // records judged before.
    if (step == 'A') {
        const bool stalled = !finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM);
        probe.end = stalled ? ProviderEnd::Stalled : ProviderEnd::Faulted;
        return probe;
    }
    // Ended while the loader ran its constructors or destructors.
    if (!finished) {
        return refused("its constructors or destructors did not finish within " + limit +
                       ", SIGALRM ignored or blocked: the probe was ended with SIGKILL");
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return refused("its constructors or destructors did not finish within " + limit);
    if (WIFSIGNALED(status)) {
        return refused(std::string("its constructors or destructors end the process with signal ") +
                       std::to_string(WTERMSIG(status)) + " (" + sigabbrev_np(WTERMSIG(status)) + ")");
    }
    return refused("its constructors or destructors exit the process (status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + ")");
}

int runProbeProcess(const char* encodedName, const char* seconds) {
    std::u16string name;
    char* end = nullptr;
    double limit = std::strtod(seconds, &end);
    if (!unhexName(encodedName, name) || *end != 0 || !(limit > 0)) return kExitUsage;
    probeHere(name.c_str(), limit, kReportDescriptor);
}

}  // namespace sdtool
