// DateTime texts: the parser never fails other than with SDERR_BADCHAR, and
// a dateTime that parses formats and parses back to the same record.
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool FlagsValid(const SDDateTime& value) { return fuzz::IsFlag(value.negative) && fuzz::FlagsValid(value.timeZone); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CheckRoundTrip(SDDateTimeFromString, SDDateTimeToString, FlagsValid, data, size);
    return 0;
}
