// Duration texts: the parser never fails other than with SDERR_BADCHAR; it
// gives exactly what its plain twin gives, record byte for byte, at the
// input's own place and at another alignment, on every path (each fast
// reading that does not decline, and the exported parser at each processor
// level); and a
// duration that parses formats and parses back to the same record. Every
// field prints with its own sign, so only the seconds limit the round trip.
#include <cstring>
#include <memory>

#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "fuzz_support.h"
#include "reading_paths.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool flagsValid(const SDDuration& value) {
    return fuzz::isFlag(value.negative) && fuzz::isFlag(value.yearsPresent) && fuzz::isFlag(value.monthsPresent) &&
           fuzz::isFlag(value.daysPresent) && fuzz::isFlag(value.hoursPresent) && fuzz::isFlag(value.minutesPresent) &&
           fuzz::isFlag(value.secondsPresent);
}

SDDuration garbage() {
    SDDuration record;
    std::memset(&record, 0xA5, sizeof record);
    return record;
}

// Every path and the plain reading on the text at `text`.
void checkTwins(const SDChar* text) {
    SDDuration plain = garbage();
    const SDResult expected = tavsd::internal::parseDuration_plain(text, &plain);
    fuzz::forEachReadingPath(tavsd::internal::Family::duration, tavsd::internal::parseDuration,
                             [&](tavsd::internal::Reading read, bool mayDecline) {
                                 SDDuration parsed = garbage();
                                 const SDResult result = read(text, &parsed);
                                 if (mayDecline && result == tavsd::internal::kDeclined) return;
                                 FUZZ_CHECK(result == expected);
                                 FUZZ_CHECK(std::memcmp(&parsed, &plain, sizeof plain) == 0);
                             });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    checkTwins(input.text());
    // The same text a few units further on (up to most of a 64-byte block).
    const size_t shift = 1 + size % 31;
    std::unique_ptr<SDChar[]> shifted(new SDChar[shift + input.length() + 1]);
    for (size_t i = 0; i < shift; ++i) shifted[i] = u'S';
    std::memcpy(shifted.get() + shift, input.text(), (input.length() + 1) * sizeof(SDChar));
    checkTwins(shifted.get() + shift);
    fuzz::checkRoundTrip(SDDurationFromString, SDDurationToString, flagsValid, data, size);
    return 0;
}
