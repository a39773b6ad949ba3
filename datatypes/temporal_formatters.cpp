// date, time and dateTime records to text.
//
// The text is that of snprintf in the "C" locale with "%04ld-%02ld-%02ld"
// for the date, "%02ld:%02ld:%.2f" for the time of day and "%02ld:%02ld" for
// an offset: widths are minimum widths and no field is range-checked. The
// whole text is always produced, however long its fields make it; the only
// failure is a capacity below its length.
#include <cstring>

#include "datatypes/converters.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"

namespace tavsd::internal {

namespace {

// Each bound adds up the longest pieces, since the writers check no room: here 1 for the sign, 35
// for the date and 24 for the offset make 60. No zero byte is counted because copyOut works from
// the two ends of the text.
constexpr std::size_t kDateTextMax = 1 + kCalendarDateTextMax + kTimeZoneTextMax;
constexpr std::size_t kTimeTextMax = kClockTimeTextMax + kTimeZoneTextMax;
constexpr std::size_t kDateTimeTextMax = 1 + kCalendarDateTextMax + 1 + kClockTimeTextMax + kTimeZoneTextMax;

}  // namespace

char* writeCalendarDate(const SDCalendarDate& date, char* out) {
    // A minus sign counts towards the width of 4, so year 5 gives "0005" and year -5 gives "-005".
    out = writeDecimal(date.year, 4, out);
    *out++ = '-';
    out = writeDecimal(date.month, 2, out);
    *out++ = '-';
    return writeDecimal(date.day, 2, out);
}

char* writeClockTime(const SDClockTime& time, char* out) {
    out = writeDecimal(time.hours, 2, out);
    *out++ = ':';
    out = writeDecimal(time.minutes, 2, out);
    *out++ = ':';
    // Seconds get no zero padding, unlike the fields before them: 9, 5 and 5.0 give "09:05:5.00".
    return writeSeconds(time.seconds, out);
}

char* writeTimeZone(const SDTimeZone& zone, char* out) {
    // An absent zone adds nothing whatever its other fields hold, and utc takes precedence over
    // the hours and minutes.
    if (zone.present == 0) return out;
    if (zone.utc != 0) {
        *out++ = 'Z';
        return out;
    }
    *out++ = zone.negative != 0 ? '-' : '+';
    // The sign comes from the flag alone, so hours of -5 with the flag clear give "+-5".
    out = writeDecimal(zone.hours, 2, out);
    *out++ = ':';
    return writeDecimal(zone.minutes, 2, out);
}

SDResult formatCalendarDate(const SDCalendarDate& date, char* dest, std::size_t room, std::size_t* length) {
    return formatChecked<kCalendarDateTextMax>([&date](char* out) { return writeCalendarDate(date, out); }, dest, room,
                                               length);
}

SDResult formatClockTime(const SDClockTime& time, char* dest, std::size_t room, std::size_t* length) {
    return formatChecked<kClockTimeTextMax>([&time](char* out) { return writeClockTime(time, out); }, dest, room,
                                            length);
}

SDResult formatTimeZone(const SDTimeZone& zone, char* dest, std::size_t room, std::size_t* length) {
    return formatChecked<kTimeZoneTextMax>([&zone](char* out) { return writeTimeZone(zone, out); }, dest, room, length);
}

SDResult copyOut(const char* first, const char* last, SDStringRef* out) {
    const auto length = static_cast<uint32_t>(last - first);
    // On entry out->length is the capacity in units. A text of exactly that length fits, as no
    // terminator follows: ten units pass with a capacity of 10, while 9 fails and reports 10.
    if (length > out->length) {
        out->length = length;
        return SDERR_BUFFERTOOSMALL;
    }
    SDChar* text = out->text;
    while (first != last) *text++ = static_cast<unsigned char>(*first++);
    // This replaces the capacity, so a caller that reuses the same out must set it again first.
    out->length = length;
    return SD_OK;
}

SDResult formatDate(const void* value, SDStringRef* out) {
    const auto& date = *static_cast<const SDDate*>(value);
    char area[kDateTextMax];
    char* end = area;
    // The sign is a flag apart from the year, so a negative year under it would give two minus
    // signs.
    if (date.negative != 0) *end++ = '-';
    end = writeCalendarDate(date.date, end);
    end = writeTimeZone(date.timeZone, end);
    return copyOut(area, end, out);
}

SDResult formatTime(const void* value, SDStringRef* out) {
    const auto& time = *static_cast<const SDTime*>(value);
    char area[kTimeTextMax];
    char* end = writeClockTime(time.time, area);
    end = writeTimeZone(time.timeZone, end);
    return copyOut(area, end, out);
}

SDResult formatDateTime_plain(const void* value, SDStringRef* out) {
    const auto& dateTime = *static_cast<const SDDateTime*>(value);
    char area[kDateTimeTextMax];
    char* end = area;
    if (dateTime.negative != 0) *end++ = '-';
    end = writeCalendarDate(dateTime.date, end);
    *end++ = 'T';
    end = writeClockTime(dateTime.time, end);
    end = writeTimeZone(dateTime.timeZone, end);
    return copyOut(area, end, out);
}

SDResult formatDateTime(const void* value, SDStringRef* out) {
    // Any writing chosen here must yield the plain one's text or decline with out untouched.
    return writeAtLevel<WriterFamily::dateTime>(value, out);
}

}  // namespace tavsd::internal
