// DateTime texts: the parser never fails other than with SDERR_BADCHAR, every
// path gives exactly what the plain twin gives (the exported parser, which
// takes the wide path where the processor offers it; the SSE2 fast path; and
// the wide path itself), and a dateTime that parses formats and parses back
// to the same record.
#include "datatypes/cpu_features.h"
#include "datatypes/temporal.h"
#include "fuzz_support.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool FlagsValid(const SDDateTime& value) { return fuzz::IsFlag(value.negative) && fuzz::FlagsValid(value.timeZone); }

void CheckPath(SDResult (*parse)(const SDChar*, SDDateTime*), const fuzz::Utf16Text& input, SDResult expected,
               const SDDateTime& plain) {
    SDDateTime parsed;
    FUZZ_CHECK(parse(input.text(), &parsed) == expected);
    FUZZ_CHECK(fuzz::Same(parsed, plain));
}

SDResult BaselinePath(const SDChar* text, SDDateTime* value) {
    return tavsd::parseDateTimeUsual(text, value) ? SD_OK : tavsd::parseDateTimePlain(text, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    SDDateTime plain;
    const SDResult expected = tavsd::parseDateTimePlain(input.text(), &plain);
    FUZZ_CHECK(expected == SD_OK || expected == SDERR_BADCHAR);
    CheckPath(SDDateTimeFromString, input, expected, plain);
    CheckPath(BaselinePath, input, expected, plain);
    if (tavsd::hasWideTextInstructions()) CheckPath(tavsd::parseDateTimeWide, input, expected, plain);
    fuzz::CheckRoundTrip(SDDateTimeFromString, SDDateTimeToString, FlagsValid, data, size);
    return 0;
}
