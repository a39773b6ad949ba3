// Duration texts: the parser never fails other than with SDERR_BADCHAR; it
// gives exactly what its plain twin gives, record byte for byte, at the
// input's own place and at another alignment (the wide reading, where the
// processor has it, takes only texts on which the two agree); and a
// duration that parses formats and parses back to the same record. Every
// field prints with its own sign, so only the seconds limit the round trip.
#include <cstring>
#include <memory>

#include "datatypes/cpu_features.h"
#include "datatypes/temporal.h"
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool FlagsValid(const SDDuration& value) {
    return fuzz::IsFlag(value.negative) && fuzz::IsFlag(value.yearsPresent) && fuzz::IsFlag(value.monthsPresent) &&
           fuzz::IsFlag(value.daysPresent) && fuzz::IsFlag(value.hoursPresent) &&
           fuzz::IsFlag(value.minutesPresent) && fuzz::IsFlag(value.secondsPresent);
}

SDDuration Garbage() {
    SDDuration record;
    std::memset(&record, 0xA5, sizeof record);
    return record;
}

// The parser, the plain reading and the wide one on the text at `text`.
void CheckTwins(const SDChar* text) {
    SDDuration parsed = Garbage();
    SDDuration plain = Garbage();
    const SDResult result = SDDurationFromString(text, &parsed);
    FUZZ_CHECK(result == tavsd::parseDurationPlain(text, &plain));
    FUZZ_CHECK(std::memcmp(&parsed, &plain, sizeof plain) == 0);
    if (!tavsd::hasWideTextInstructions()) return;
    SDDuration wide = Garbage();
    if (tavsd::parseDurationWide(text, &wide)) {
        FUZZ_CHECK(result == SD_OK);
        FUZZ_CHECK(std::memcmp(&wide, &plain, sizeof plain) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    CheckTwins(input.text());
    // The same text a few units further into a block of its own size.
    const size_t shift = 1 + size % 7;
    std::unique_ptr<SDChar[]> shifted(new SDChar[shift + input.length() + 1]);
    for (size_t i = 0; i < shift; ++i) shifted[i] = u'S';
    std::memcpy(shifted.get() + shift, input.text(), (input.length() + 1) * sizeof(SDChar));
    CheckTwins(shifted.get() + shift);
    fuzz::CheckRoundTrip(SDDurationFromString, SDDurationToString, FlagsValid, data, size);
    return 0;
}
