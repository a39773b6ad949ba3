// The long sweeps of the shortest digits writer against std::to_chars, too
// long for the default suite (configure with -DTAVSD_SWEEPS=ON to have CTest
// run them under the label "sweep", or run the program by hand):
//
//   shortest_digits_sweep floats [--threads N]         every one of the 2^32 floats, widened
//   shortest_digits_sweep doubles COUNT SEED [--threads N]  COUNT seeded random bit patterns
//
// Prints the first differences and how many values it compared; exits 1 on
// any difference.
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "shortest_digits.h"

namespace {

std::atomic<uint64_t> differences{0};
std::mutex reportLock;

void compare(double value) {
    char expected[64];
    size_t expectedLength;
    if (std::isnan(value)) {
        expectedLength = 3;
        std::memcpy(expected, "NaN", 3);
    } else if (std::isinf(value)) {
        expectedLength = value < 0 ? 4 : 3;
        std::memcpy(expected, value < 0 ? "-INF" : "INF", expectedLength);
    } else {
        expectedLength = static_cast<size_t>(
            std::to_chars(expected, expected + sizeof expected, value, std::chars_format::general).ptr - expected);
    }
    char ours[tavhost::kGeneralTextRoom];
    const size_t length = tavhost::writeGeneralText(value, ours);
    if (length == expectedLength && std::memcmp(ours, expected, length) == 0) return;
    if (differences.fetch_add(1) < 20) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        const std::lock_guard<std::mutex> hold(reportLock);
        std::printf("bits 0x%016llx: ours \"%.*s\", to_chars \"%.*s\"\n", static_cast<unsigned long long>(bits),
                    static_cast<int>(length), ours, static_cast<int>(expectedLength), expected);
    }
}

// Runs part(thread) on each of `threads` threads.
template <typename Part>
void onThreads(unsigned threads, Part part) {
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) running.emplace_back(part, t);
    for (auto& thread : running) thread.join();
}

int usage() {
    std::fprintf(stderr,
                 "usage: shortest_digits_sweep floats [--threads N]\n"
                 "       shortest_digits_sweep doubles COUNT SEED [--threads N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    unsigned threads = 1;
    if (args.size() >= 2 && args[args.size() - 2] == "--threads") {
        threads = static_cast<unsigned>(std::strtoul(args.back().c_str(), nullptr, 10));
        args.resize(args.size() - 2);
        if (threads == 0) return usage();
    }
    uint64_t compared = 0;
    if (args.size() == 1 && args[0] == "floats") {
        constexpr uint64_t kFloats = uint64_t{1} << 32;
        onThreads(threads, [threads](unsigned t) {
            for (uint64_t bits = t; bits < kFloats; bits += threads) {
                float value;
                const auto pattern = static_cast<uint32_t>(bits);
                std::memcpy(&value, &pattern, sizeof value);
                compare(static_cast<double>(value));
            }
        });
        compared = kFloats;
    } else if (args.size() == 3 && args[0] == "doubles") {
        const uint64_t count = std::strtoull(args[1].c_str(), nullptr, 10);
        const uint64_t seed = std::strtoull(args[2].c_str(), nullptr, 10);
        onThreads(threads, [=](unsigned t) {
            std::mt19937_64 random(seed * 1000003 + t);
            for (uint64_t i = t; i < count; i += threads) {
                const uint64_t bits = random();
                double value;
                std::memcpy(&value, &bits, sizeof value);
                compare(value);
            }
        });
        compared = count;
    } else {
        return usage();
    }
    std::printf("%llu values compared, %llu differences\n", static_cast<unsigned long long>(compared),
                static_cast<unsigned long long>(differences.load()));
    return differences.load() == 0 ? 0 : 1;
}
