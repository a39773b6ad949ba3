// date, time and dateTime records to text.
//
// The text is that of snprintf in the "C" locale with "%04ld-%02ld-%02ld"
// for the date, "%02ld:%02ld:%.2f" for the time of day and "%02ld:%02ld" for
// an offset: widths are minimum widths and no field is range-checked. The
// whole text is always produced, however long its fields make it; the only
// failure is a capacity below its length.
#include <cstring>

#include "datatypes/converters.h"
#include "datatypes/temporal.h"

namespace tavsd {

namespace {

constexpr std::size_t kDateTextMax = 1 + kCalendarDateTextMax + kTimeZoneTextMax;
constexpr std::size_t kTimeTextMax = kClockTimeTextMax + kTimeZoneTextMax;
constexpr std::size_t kDateTimeTextMax = 1 + kCalendarDateTextMax + 1 + kClockTimeTextMax + kTimeZoneTextMax;

}  // namespace

char* SDWriteCalendarDate(const SDCalendarDate& date, char* out) {
    out = SDWriteDecimal(date.year, 4, out);
    *out++ = '-';
    out = SDWriteDecimal(date.month, 2, out);
    *out++ = '-';
    return SDWriteDecimal(date.day, 2, out);
}

char* SDWriteClockTime(const SDClockTime& time, char* out) {
    out = SDWriteDecimal(time.hours, 2, out);
    *out++ = ':';
    out = SDWriteDecimal(time.minutes, 2, out);
    *out++ = ':';
    return SDWriteSeconds(time.seconds, out);
}

char* SDWriteTimeZone(const SDTimeZone& zone, char* out) {
    if (zone.present == 0) return out;
    if (zone.utc != 0) {
        *out++ = 'Z';
        return out;
    }
    *out++ = zone.negative != 0 ? '-' : '+';
    out = SDWriteDecimal(zone.hours, 2, out);
    *out++ = ':';
    return SDWriteDecimal(zone.minutes, 2, out);
}

SDResult SDFormatCalendarDate(const SDCalendarDate& date, char* dest, std::size_t room, std::size_t* length) {
    return SDFormatChecked<kCalendarDateTextMax>([&date](char* out) { return SDWriteCalendarDate(date, out); },
                                               dest, room, length);
}

SDResult SDFormatClockTime(const SDClockTime& time, char* dest, std::size_t room, std::size_t* length) {
    return SDFormatChecked<kClockTimeTextMax>([&time](char* out) { return SDWriteClockTime(time, out); }, dest,
                                            room, length);
}

SDResult SDFormatTimeZone(const SDTimeZone& zone, char* dest, std::size_t room, std::size_t* length) {
    return SDFormatChecked<kTimeZoneTextMax>([&zone](char* out) { return SDWriteTimeZone(zone, out); }, dest,
                                           room, length);
}

SDResult SDCopyOut(const char* first, const char* last, SDStringRef* out) {
    const auto length = static_cast<uint32_t>(last - first);
    if (length > out->length) {
        out->length = length;
        return SDERR_BUFFERTOOSMALL;
    }
    SDChar* text = out->text;
    while (first != last) *text++ = static_cast<unsigned char>(*first++);
    out->length = length;
    return SD_OK;
}

SDResult SDFormatDate(const void* value, SDStringRef* out) {
    const auto& date = *static_cast<const SDDate*>(value);
    char area[kDateTextMax];
    char* end = area;
    if (date.negative != 0) *end++ = '-';
    end = SDWriteCalendarDate(date.date, end);
    end = SDWriteTimeZone(date.timeZone, end);
    return SDCopyOut(area, end, out);
}

SDResult SDFormatTime(const void* value, SDStringRef* out) {
    const auto& time = *static_cast<const SDTime*>(value);
    char area[kTimeTextMax];
    char* end = SDWriteClockTime(time.time, area);
    end = SDWriteTimeZone(time.timeZone, end);
    return SDCopyOut(area, end, out);
}

SDResult SDFormatDateTime(const void* value, SDStringRef* out) {
    const auto& dateTime = *static_cast<const SDDateTime*>(value);
    char area[kDateTimeTextMax];
    char* end = area;
    if (dateTime.negative != 0) *end++ = '-';
    end = SDWriteCalendarDate(dateTime.date, end);
    *end++ = 'T';
    end = SDWriteClockTime(dateTime.time, end);
    end = SDWriteTimeZone(dateTime.timeZone, end);
    return SDCopyOut(area, end, out);
}

}  // namespace tavsd
