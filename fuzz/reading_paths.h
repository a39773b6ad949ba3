// Every way a caller may have a text read, for the fuzzers that hold them
// against the plain reading: each fast reading of the table of readings
// that this processor runs (it may decline), and the exported converter
// with the processor level capped at each level the processor runs.
#pragma once

#include <cstdint>

#include "datatypes/readings.h"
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

}  // namespace fuzz
