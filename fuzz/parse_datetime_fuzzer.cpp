// DateTime texts: the parser never fails other than with SDERR_BADCHAR, every
// path gives exactly what the plain twin gives (each fast reading that does
// not decline, and the exported parser at each processor level), at the
// input's own place and a few units further on, and a dateTime that parses
// formats and parses back to the same record.
#include <cstring>
#include <memory>

#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "fuzz_support.h"
#include "reading_paths.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool flagsValid(const SDDateTime& value) { return fuzz::isFlag(value.negative) && fuzz::flagsValid(value.timeZone); }

// Every path and the plain reading on the text at `text`.
void checkTwins(const SDChar* text) {
    SDDateTime plain;
    const SDResult expected = tavsd::internal::parseDateTime_plain(text, &plain);
    FUZZ_CHECK(expected == SD_OK || expected == SDERR_BADCHAR);
    fuzz::forEachReadingPath(tavsd::internal::Family::dateTime, tavsd::internal::parseDateTime,
                             [&](tavsd::internal::Reading read, bool mayDecline) {
                                 SDDateTime parsed;
                                 const SDResult result = read(text, &parsed);
                                 if (mayDecline && result == tavsd::internal::kDeclined) return;
                                 FUZZ_CHECK(result == expected);
                                 FUZZ_CHECK(fuzz::same(parsed, plain));
                             });
}

// The same text in a 64-byte aligned area whose units past its terminator
// are all "-": what a reading takes whole from past the text must not count.
void checkWithDashesPast(const fuzz::Utf16Text& input) {
    constexpr size_t kArea = 160;
    const size_t start = input.length() % 32;
    if (start + input.length() + 1 > kArea) return;
    alignas(64) SDChar area[kArea];
    for (SDChar& unit : area) unit = u'-';
    std::memcpy(area + start, input.text(), (input.length() + 1) * sizeof(SDChar));
    checkTwins(area + start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    checkTwins(input.text());
    // The same text a few units further on (up to most of a 64-byte block).
    const size_t shift = 1 + size % 31;
    std::unique_ptr<SDChar[]> shifted(new SDChar[shift + input.length() + 1]);
    for (size_t i = 0; i < shift; ++i) shifted[i] = u'0';
    std::memcpy(shifted.get() + shift, input.text(), (input.length() + 1) * sizeof(SDChar));
    checkTwins(shifted.get() + shift);
    checkWithDashesPast(input);
    fuzz::checkRoundTrip(SDDateTimeFromString, SDDateTimeToString, flagsValid, data, size);
    return 0;
}
