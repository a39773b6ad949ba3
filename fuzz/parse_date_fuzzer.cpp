// Date texts: the parser never fails other than with SDERR_BADCHAR, and a
// date that parses formats and parses back to the same record.
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool flagsValid(const SDDate& date) { return fuzz::isFlag(date.negative) && fuzz::flagsValid(date.timeZone); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkRoundTrip(SDDateFromString, SDDateToString, flagsValid, data, size);
    return 0;
}
