// The twin check of a converter's readings (datatypes/readings.h): every
// way a caller may have a text read gives what the family's plain reading
// gives, the same result and the same record bytes, or declines where it
// may. The ways are each fast reading of the table that this processor runs
// (which may decline) and the exported converter with the level capped at
// each level the processor runs (which may not). Header only, for the
// suites that link the converters.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "datatypes/readings.h"
#include "tavsd/tavhost_testing.h"
#include "test_text.h"

namespace support {

struct ReadingPath {
    std::string name;
    tavsd::internal::Reading read;
    bool mayDecline;
    uint32_t level;  // the cap set around the call, HOST_LEVEL_UNCAPPED for none
};

// Every fast reading of the family that this processor runs (and its
// pairing with the plain one, where its file gives that), and the
// converter at each level it runs.
inline std::vector<ReadingPath> readingPaths(tavsd::internal::Family family, tavsd::internal::Reading converter) {
    std::vector<ReadingPath> paths;
    const tavhost::ProcessorLevel detected = tavhost::detectedProcessorLevel();
    for (const tavsd::internal::ReadingRow& row : tavsd::internal::kReadings) {
        if (row.family == family && row.level != tavhost::ProcessorLevel::plain && row.level <= detected) {
            paths.push_back({row.name, row.read, true, HOST_LEVEL_UNCAPPED});
            if (row.readOrPlain != nullptr) {
                paths.push_back({std::string(row.name) + " or plain", row.readOrPlain, false, HOST_LEVEL_UNCAPPED});
            }
        }
    }
    for (uint32_t level = 0; level <= static_cast<uint32_t>(detected); ++level) {
        paths.push_back(
            {std::string("converter at ") + tavhost::processorLevelName(static_cast<tavhost::ProcessorLevel>(level)),
             converter, false, level});
    }
    return paths;
}

// The family's plain reading.
inline tavsd::internal::Reading plainReadingOf(tavsd::internal::Family family) {
    for (const tavsd::internal::ReadingRow& row : tavsd::internal::kReadings) {
        if (row.family == family && row.level == tavhost::ProcessorLevel::plain) return row.read;
    }
    ADD_FAILURE() << "no plain reading";
    return nullptr;
}

// The record's bytes in hexadecimal, the default way to show one.
inline std::string recordBytes(const void* record, std::size_t size) {
    std::ostringstream shown;
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (std::size_t i = 0; i < size; ++i) shown << (i == 0 ? "" : " ") << std::hex << unsigned{bytes[i]};
    return shown.str();
}

// What the two readings write into: the record's size, the garbage each
// record starts as (different, so that a reading that leaves its record
// unwritten differs too), and how a failure shows a record.
struct TwinRecords {
    std::size_t size;
    unsigned char pathGarbage = 0xA5;
    unsigned char plainGarbage = 0x5A;
    std::function<std::string(const void*)> show = nullptr;
};

// Runs `path` and the plain reading on text; on a difference adds a failure
// that names the path and the text (`shown`) and returns false. *filled, if
// given, says whether the path filled the record rather than declined.
inline bool twinsAgree(const ReadingPath& path, tavsd::internal::Reading plain, const SDChar* text,
                       std::u16string_view shown, const TwinRecords& records, bool* filled = nullptr) {
    alignas(16) unsigned char pathRecord[128];
    alignas(16) unsigned char plainRecord[128];
    std::memset(pathRecord, records.pathGarbage, sizeof pathRecord);
    std::memset(plainRecord, records.plainGarbage, sizeof plainRecord);
    const SDResult plainResult = plain(text, plainRecord);
    if (path.level != HOST_LEVEL_UNCAPPED) HostCapProcessorLevel(path.level);
    const SDResult pathResult = path.read(text, pathRecord);
    if (path.level != HOST_LEVEL_UNCAPPED) HostCapProcessorLevel(HOST_LEVEL_UNCAPPED);
    const bool declined = pathResult == tavsd::internal::kDeclined;
    if (filled != nullptr) *filled = !declined;
    if (declined && path.mayDecline) return true;
    // Byte for byte: a caller may compare records whole, padding included.
    if (pathResult == plainResult && std::memcmp(pathRecord, plainRecord, records.size) == 0) return true;
    const auto show = [&](const void* record) {
        return records.show ? records.show(record) : recordBytes(record, records.size);
    };
    ADD_FAILURE() << path.name << ", " << quoted(shown) << ": result " << pathResult << ", plain " << plainResult
                  << "\n  record " << show(pathRecord) << "\n  plain  " << show(plainRecord);
    return false;
}

// Every path on text; false at the first that differs.
inline bool allTwinsAgree(const std::vector<ReadingPath>& paths, tavsd::internal::Reading plain, const SDChar* text,
                          std::u16string_view shown, const TwinRecords& records) {
    for (const ReadingPath& path : paths) {
        if (!twinsAgree(path, plain, text, shown, records)) return false;
    }
    return true;
}

// A family of converters that write one scalar value: how its twin tests
// name it, its family in the table, its exported converter and the value's
// size.
struct ScalarKind {
    const char* name;
    tavsd::internal::Family family;
    tavsd::internal::Reading parse;
    std::size_t size;
};

// Every path of `kind` (one of kKinds) and its plain reading on text, the
// value's bits compared and shown on a difference.
template <const auto& kKinds>
bool scalarTwinsAgree(const ScalarKind& kind, const SDChar* text, std::u16string_view shown) {
    static const std::vector<std::vector<ReadingPath>> paths = [] {
        std::vector<std::vector<ReadingPath>> all;
        for (const ScalarKind& each : kKinds) all.push_back(readingPaths(each.family, each.parse));
        return all;
    }();
    const TwinRecords records{kind.size, 0xA5, 0x5A, [&kind](const void* record) {
                                  uint64_t bits = 0;
                                  std::memcpy(&bits, record, kind.size);
                                  std::ostringstream shownBits;
                                  shownBits << kind.name << " value bits " << std::hex << bits;
                                  return shownBits.str();
                              }};
    return allTwinsAgree(paths[static_cast<std::size_t>(&kind - kKinds)], plainReadingOf(kind.family), text, shown,
                         records);
}

// Each text with each stranger in place of each of its units, and after it.
inline std::vector<std::u16string> withStrangers(const std::vector<std::u16string>& texts,
                                                 std::u16string_view strangers) {
    std::vector<std::u16string> changedTexts;
    for (const std::u16string& text : texts) {
        for (std::size_t at = 0; at <= text.size(); ++at) {
            for (const char16_t stranger : strangers) {
                std::u16string changed = text;
                if (at < text.size()) {
                    changed[at] = stranger;
                } else {
                    changed += stranger;
                }
                changedTexts.push_back(changed);
            }
        }
    }
    return changedTexts;
}

}  // namespace support
