// DateTime texts: the parser never fails other than with SDERR_BADCHAR, it
// gives exactly what its plain twin gives (the fast path for the usual
// layout must never differ from the plain reading), and a dateTime that
// parses formats and parses back to the same record.
#include "datatypes/temporal.h"
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool FlagsValid(const SDDateTime& value) { return fuzz::IsFlag(value.negative) && fuzz::FlagsValid(value.timeZone); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    SDDateTime parsed;
    SDDateTime plain;
    const SDResult result = SDDateTimeFromString(input.text(), &parsed);
    FUZZ_CHECK(result == tavsd::parseDateTimePlain(input.text(), &plain));
    FUZZ_CHECK(fuzz::Same(parsed, plain));
    fuzz::CheckRoundTrip(SDDateTimeFromString, SDDateTimeToString, FlagsValid, data, size);
    return 0;
}
