// duration record to text: optional "-", "P", then each present field with
// its designator in the order Y, M, D, T, H, M, S. "T" stands before the
// first present field of the time part; integers keep their own sign
// ("P-5Y") and seconds are written as "%.2f" writes them in the "C" locale.
// A record with no field present gives "P".
#include "datatypes/converters.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"

namespace tavsd::internal {

namespace {

struct DurationField {
    int32_t SDDuration::*present;
    int32_t SDDuration::*value;
    char designator;
};

constexpr DurationField kDateFields[] = {
    {&SDDuration::yearsPresent, &SDDuration::years, 'Y'},
    {&SDDuration::monthsPresent, &SDDuration::months, 'M'},
    {&SDDuration::daysPresent, &SDDuration::days, 'D'},
};

constexpr DurationField kTimeFields[] = {
    {&SDDuration::hoursPresent, &SDDuration::hours, 'H'},
    {&SDDuration::minutesPresent, &SDDuration::minutes, 'M'},
};

constexpr std::size_t kDurationTextMax = 2 + 5 * (kDecimalTextMax + 1) + 1 + kSecondsTextMax + 1;

template <std::size_t kCount>
char* writeIntegerFields(const SDDuration& duration, const DurationField (&fields)[kCount], char* out) {
    for (const DurationField& field : fields) {
        if (duration.*field.present == 0) continue;
        out = writeDecimal(duration.*field.value, 0, out);
        *out++ = field.designator;
    }
    return out;
}

}  // namespace

SDResult formatDuration_plain(const void* value, SDStringRef* out) {
    const auto& duration = *static_cast<const SDDuration*>(value);
    char area[kDurationTextMax];
    char* end = area;
    if (duration.negative != 0) *end++ = '-';
    *end++ = 'P';
    end = writeIntegerFields(duration, kDateFields, end);
    if (duration.hoursPresent != 0 || duration.minutesPresent != 0 || duration.secondsPresent != 0) *end++ = 'T';
    end = writeIntegerFields(duration, kTimeFields, end);
    if (duration.secondsPresent != 0) {
        end = writeSeconds(duration.seconds, end);
        *end++ = 'S';
    }
    return copyOut(area, end, out);
}

SDResult formatDuration(const void* value, SDStringRef* out) {
    return writeAtLevel<WriterFamily::duration>(value, out);
}

}  // namespace tavsd::internal
