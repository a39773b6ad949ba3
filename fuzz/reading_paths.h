// Every way a caller may have a text read, for the fuzzers that hold them
// against the plain reading: each fast reading of the table of readings
// that this processor runs (it may decline), and the exported converter
// with the processor level capped at each level the processor runs.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "datatypes/readings.h"
#include "fuzz_support.h"
#include "tavsd/tavhost_testing.h"

namespace fuzz {

// Calls check(read, mayDecline) once per way; the cap is set around the
// converter's calls only.
template <typename Check>
void forEachReadingPath(tavsd::internal::Family family, tavsd::internal::Reading converter, Check check) {
    const tavhost::ProcessorLevel detected = tavhost::detectedProcessorLevel();
    for (const tavsd::internal::ReadingRow& row : tavsd::internal::kReadings) {
        if (row.family == family && row.level != tavhost::ProcessorLevel::plain && row.level <= detected) {
            check(row.read, true);
        }
    }
    for (uint32_t level = 0; level <= static_cast<uint32_t>(detected); ++level) {
        HostCapProcessorLevel(level);
        check(converter, false);
    }
    HostCapProcessorLevel(HOST_LEVEL_UNCAPPED);
}

// A family of converters that write one scalar value.
struct ScalarKind {
    tavsd::internal::Family family;
    tavsd::internal::Reading parse;  // the exported converter
    tavsd::internal::Reading plain;
    size_t size;  // of the value, at most 8
};

// Every path of each kind agrees with its plain reading, value bytes and
// result, with the input at each of the first `places` units of a block of
// 2 * `places` bytes and the input's own units as garbage around it.
template <size_t kCount>
void checkScalarPathsAtEveryPlace(const Utf16Text& input, const ScalarKind (&kinds)[kCount], size_t places) {
    const size_t n = input.length();
    // Room for the text at the last place, its terminator and a block of garbage.
    const size_t units = (n + places - 1 + 1 + places + places - 1) / places * places;
    std::unique_ptr<SDChar[]> area(new SDChar[units + places]);
    const uintptr_t blockBytes = 2 * places;
    auto* aligned =
        reinterpret_cast<SDChar*>((reinterpret_cast<uintptr_t>(area.get()) + blockBytes - 1) & ~(blockBytes - 1));
    for (size_t offset = 0; offset < places; ++offset) {
        for (size_t i = 0; i < units; ++i) aligned[i] = n == 0 ? u'7' : input[(i + offset) % n];
        std::memcpy(aligned + offset, input.text(), n * sizeof(SDChar));
        aligned[offset + n] = 0;
        for (const ScalarKind& kind : kinds) {
            unsigned char plain[8];
            std::memset(plain, 0x5A, sizeof plain);
            const SDResult expected = kind.plain(aligned + offset, plain);
            forEachReadingPath(kind.family, kind.parse, [&](tavsd::internal::Reading read, bool mayDecline) {
                unsigned char fast[8];
                std::memset(fast, 0xA5, sizeof fast);
                const SDResult result = read(aligned + offset, fast);
                if (mayDecline && result == tavsd::internal::kDeclined) return;
                FUZZ_CHECK(result == expected);
                FUZZ_CHECK(std::memcmp(fast, plain, kind.size) == 0);
            });
        }
    }
}

}  // namespace fuzz
