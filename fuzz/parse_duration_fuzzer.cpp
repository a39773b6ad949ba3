// Duration texts: the parser never fails other than with SDERR_BADCHAR, and
// a duration that parses formats and parses back to the same record. Every
// field prints with its own sign, so only the seconds limit the round trip.
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool FlagsValid(const SDDuration& value) {
    return fuzz::IsFlag(value.negative) && fuzz::IsFlag(value.yearsPresent) && fuzz::IsFlag(value.monthsPresent) &&
           fuzz::IsFlag(value.daysPresent) && fuzz::IsFlag(value.hoursPresent) &&
           fuzz::IsFlag(value.minutesPresent) && fuzz::IsFlag(value.secondsPresent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CheckRoundTrip(SDDurationFromString, SDDurationToString, FlagsValid, data, size);
    return 0;
}
