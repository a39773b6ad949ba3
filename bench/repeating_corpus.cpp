// The repeating corpus: the short values that attributes hold most often,
// repeated as they are in documents. Each type has a list of a few dozen
// typical texts, commonest first; 65,536 texts are drawn from it with the
// weight of the k-th text (from 1) proportional to 1 / k, the rank-frequency
// law that words and attribute values follow, so the first text makes
// about a quarter of a corpus of 20 texts, the last about 1%. The draws are
// independent, so a pass meets no order the branch predictor could learn,
// only few forms.
//
// Values (commonest first):
// - int32: 0 1 2 3 5 10 100 4 45 2026 12 20 8 1000 -1 60 255 30 24 7 16 50
//   99 365 1024 3600 42 6 9 15; int16 the same but 2026 as 300 and 3600 as
//   -10; uint32 the same without "-1" (as 11).
// - hexBinary: 00 FF 01 0A 7F 80 FFFF 0000 DEADBEEF 10 20 A0 ff 0F 1234
//   CAFEBABE.
// - boolean: true, false.
// - double: 0 1 1.5 0.5 2 10 100 0.1 3.14 -1 0.25 1.0 99.99 0.01 1e-3 12.5
//   1000 0.001 2.5 -0.5 0.75 9.99 1E6 37.5.
// - dateTime: midnight and noon of common days in UTC ("2024-01-01T00:00:00Z"),
//   the same without timezone, with an offset ("+01:00", "-05:00") and with
//   a millisecond fraction: 16 texts.
// - duration: PT1H P1D PT30M PT5M P1Y PT0S PT1M PT15M P7D PT10S P1M PT24H
//   P30D PT1H30M PT0.5S P1DT12H PT2H P3M -P1D PT60S.
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "random.h"

namespace corpus {
namespace {

constexpr std::size_t kTexts = 65'536;

TextCorpus drawn(uint64_t seed, std::initializer_list<std::string_view> values) {
    const std::vector<std::string_view> list(values);
    // The cumulative shares of the texts, the k-th weighing 1 / k.
    std::vector<double> cumulative;
    double total = 0;
    for (std::size_t k = 1; k <= list.size(); ++k) total += 1.0 / static_cast<double>(k);
    double sum = 0;
    for (std::size_t k = 1; k <= list.size(); ++k) {
        sum += 1.0 / static_cast<double>(k) / total;
        cumulative.push_back(sum);
    }
    Random random(seed);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        const double roll = static_cast<double>(random.next() >> 11) / 9007199254740992.0;  // [0, 1)
        std::size_t pick = 0;
        while (pick + 1 < list.size() && roll >= cumulative[pick]) ++pick;
        texts.add(list[pick]);
    }
    return texts;
}

TextCorpus int32Texts() {
    return drawn(0x2E32,
                 {"0",  "1",   "2",  "3",  "5", "10", "100", "4",  "45",  "2026", "12",   "20", "8", "1000", "-1",
                  "60", "255", "30", "24", "7", "16", "50",  "99", "365", "1024", "3600", "42", "6", "9",    "15"});
}

TextCorpus int16Texts() {
    return drawn(0x2E16,
                 {"0",  "1",   "2",  "3",  "5", "10", "100", "4",  "45",  "300",  "12",  "20", "8", "1000", "-1",
                  "60", "255", "30", "24", "7", "16", "50",  "99", "365", "1024", "-10", "42", "6", "9",    "15"});
}

TextCorpus uint32Texts() {
    return drawn(0x2F32,
                 {"0",  "1",   "2",  "3",  "5", "10", "100", "4",  "45",  "2026", "12",   "20", "8", "1000", "11",
                  "60", "255", "30", "24", "7", "16", "50",  "99", "365", "1024", "3600", "42", "6", "9",    "15"});
}

TextCorpus hexBinaryTexts() {
    return drawn(0x24E8, {"00", "FF", "01", "0A", "7F", "80", "FFFF", "0000", "DEADBEEF", "10", "20", "A0", "ff", "0F",
                          "1234", "CAFEBABE"});
}

TextCorpus booleanTexts() { return drawn(0x2B01, {"true", "false"}); }

TextCorpus doubleTexts() {
    return drawn(0x2D0B,
                 {"0",     "1",    "1.5",  "0.5",  "2",    "10",    "100", "0.1",  "3.14", "-1",   "0.25", "1.0",
                  "99.99", "0.01", "1e-3", "12.5", "1000", "0.001", "2.5", "-0.5", "0.75", "9.99", "1E6",  "37.5"});
}

TextCorpus dateTimeTexts() {
    return drawn(0x2DA7, {"2024-01-01T00:00:00Z", "2024-01-01T00:00:00", "2025-01-01T00:00:00Z", "2024-06-30T12:00:00Z",
                          "2023-12-31T23:59:59Z", "2024-03-15T08:30:00Z", "2024-01-01T00:00:00+01:00",
                          "2026-01-02T14:30:00Z", "2024-11-05T09:00:00-05:00", "2020-01-01T00:00:00Z",
                          "1970-01-01T00:00:00Z", "2024-02-29T00:00:00.000Z", "2025-07-04T00:00:00",
                          "2024-09-01T10:15:30.500Z", "2024-12-24T18:00:00+01:00", "2030-01-01T00:00:00Z"});
}

TextCorpus durationTexts() {
    return drawn(0x2D07, {"PT1H", "P1D",   "PT30M", "PT5M",    "P1Y",    "PT0S",    "PT1M", "PT15M", "P7D",  "PT10S",
                          "P1M",  "PT24H", "P30D",  "PT1H30M", "PT0.5S", "P1DT12H", "PT2H", "P3M",   "-P1D", "PT60S"});
}

}  // namespace

const Generators kRepeatingCorpus = {int32Texts,   int16Texts,  uint32Texts,   hexBinaryTexts,
                                     booleanTexts, doubleTexts, dateTimeTexts, durationTexts};

}  // namespace corpus
