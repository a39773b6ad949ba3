// DateTime texts: the parser never fails other than with SDERR_BADCHAR, every
// path gives exactly what the plain twin gives (each fast reading that does
// not decline, and the exported parser at each processor level), and a
// dateTime that parses formats and parses back to the same record.
#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "fuzz_support.h"
#include "reading_paths.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

bool flagsValid(const SDDateTime& value) { return fuzz::isFlag(value.negative) && fuzz::flagsValid(value.timeZone); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    SDDateTime plain;
    const SDResult expected = tavsd::internal::parseDateTime_plain(input.text(), &plain);
    FUZZ_CHECK(expected == SD_OK || expected == SDERR_BADCHAR);
    fuzz::forEachReadingPath(tavsd::internal::Family::dateTime, tavsd::internal::parseDateTime,
                             [&](tavsd::internal::Reading read, bool mayDecline) {
                                 SDDateTime parsed;
                                 const SDResult result = read(input.text(), &parsed);
                                 if (mayDecline && result == tavsd::internal::kDeclined) return;
                                 FUZZ_CHECK(result == expected);
                                 FUZZ_CHECK(fuzz::same(parsed, plain));
                             });
    fuzz::checkRoundTrip(SDDateTimeFromString, SDDateTimeToString, flagsValid, data, size);
    return 0;
}
