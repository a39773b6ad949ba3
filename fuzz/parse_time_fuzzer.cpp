// Time texts: the parser never fails other than with SDERR_BADCHAR, and a
// time that parses formats and parses back to the same record.
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool flagsValid(const SDTime& time) { return fuzz::flagsValid(time.timeZone); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkRoundTrip(SDTimeFromString, SDTimeToString, flagsValid, data, size);
    return 0;
}
