#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace sdtool {

namespace {

// Below this a document is read before anyone would look at a progress line.
constexpr uint64_t kLargeInput = 8u << 20;
constexpr int64_t kInterval = 200'000'000;  // ns between updates

int64_t now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

Progress::Progress(const std::string& name, uint64_t total) : name_(name), total_(total) {
    enabled_ = isatty(STDERR_FILENO) == 1 && (total == 0 || total >= kLargeInput);
    lastShown_ = now() - kInterval;  // the first block read shows the line
}

void Progress::update(uint64_t read) {
    if (!enabled_) return;
    int64_t time = now();
    if (time - lastShown_ < kInterval) return;
    lastShown_ = time;
    double mib = static_cast<double>(read) / (1 << 20);
    if (total_ > 0)
        std::fprintf(stderr, "\rsdtool: %s: %.1f of %.1f MiB read (%d%%)\033[K", name_.c_str(), mib,
                     static_cast<double>(total_) / (1 << 20), static_cast<int>(read * 100 / total_));
    else
        std::fprintf(stderr, "\rsdtool: %s: %.1f MiB read\033[K", name_.c_str(), mib);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::erase() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace sdtool
