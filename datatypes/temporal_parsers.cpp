// date, time and dateTime text to records.
//
// Only the presence and order of separators are checked, never the ranges of
// the fields: a month 13 is stored as written. A parser's result is that of
// its last conversion (the timezone); a bad character in an earlier field
// leaves that field with the digits read before it and is not reported.
#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "tavsd/tavsd.h"

namespace tavsd {

namespace {

// Fills the three fields from separators already found: year [first, p),
// month (p, q), day (q, last).
void storeCalendarDate(const SDChar* first, const SDChar* p, const SDChar* q, const SDChar* last,
                       SDCalendarDate* date) {
    SDParseInt32Span(first, p, &date->year);
    SDParseInt32Span(p + 1, q, &date->month);
    SDParseInt32Span(q + 1, last, &date->day);
}

// A leading "-" is the sign of the whole date; the year itself has none.
const SDChar* skipSign(const SDChar* text, int32_t* negative) {
    if (*text == u'-') {
        *negative = 1;
        return text + 1;
    }
    return text;
}

}  // namespace

SDResult SDParseCalendarDate(const SDChar* first, const SDChar* last, SDCalendarDate* date) {
    *date = SDCalendarDate{};
    const SDChar* p = SDFindFirstOf(first, last, kDateSeparator);
    if (p == last) return SDERR_BADCHAR;  // also the empty piece
    SDParseInt32Span(first, p, &date->year);
    const SDChar* q = SDFindFirstOf(p + 1, last, kDateSeparator);
    if (q == last) return SDERR_BADCHAR;
    SDParseInt32Span(p + 1, q, &date->month);
    return SDParseInt32Span(q + 1, last, &date->day);
}

SDResult SDParseClockTime(const SDChar* first, const SDChar* last, SDClockTime* time) {
    *time = SDClockTime{};
    const SDChar* p = SDFindFirstOf(first, last, kClockSeparator);
    if (p == last) return SDERR_BADCHAR;
    SDParseInt32Span(first, p, &time->hours);
    const SDChar* q = SDFindFirstOf(p + 1, last, kClockSeparator);
    if (q == last) return SDERR_BADCHAR;
    SDParseInt32Span(p + 1, q, &time->minutes);
    time->seconds = SDParseRealSpan(q + 1, last);
    return SD_OK;
}

SDResult SDParseTimeZone(const SDChar* text, SDTimeZone* zone) {
    *zone = SDTimeZone{};
    if (*text == 0) return SD_OK;
    zone->present = 1;
    if (*text == u'Z') {
        zone->utc = 1;
        return SD_OK;
    }
    // The first unit is the sign whatever it is; only "-" makes it negative.
    if (*text == u'-') zone->negative = 1;
    const SDChar* hours = text + 1;
    const SDChar* p = SDFindFirstOf(hours, kClockSeparator);
    if (*p == 0) return SDERR_BADCHAR;
    SDParseInt32Span(hours, p, &zone->hours);
    return SDParseInt32(p + 1, &zone->minutes);
}

SDResult SDParseDate(const SDChar* text, void* value) {
    auto* date = static_cast<SDDate*>(value);
    *date = SDDate{};
    const SDChar* start = skipSign(text, &date->negative);
    // The first two units of the timezone start set must be the date's two
    // "-"; whatever of the set comes next begins the timezone.
    const SDChar* p = SDFindFirstOf(start, kTimeZoneStart);
    if (*p != u'-') return SDERR_BADCHAR;
    const SDChar* q = SDFindFirstOf(p + 1, kTimeZoneStart);
    if (*q != u'-') return SDERR_BADCHAR;
    const SDChar* zone = SDFindFirstOf(q + 1, kTimeZoneStart);
    storeCalendarDate(start, p, q, zone, &date->date);
    return SDParseTimeZone(zone, &date->timeZone);
}

SDResult SDParseTime(const SDChar* text, void* value) {
    auto* time = static_cast<SDTime*>(value);
    *time = SDTime{};
    // A time has no sign: a leading "-" already starts the timezone.
    const SDChar* zone = SDFindFirstOf(text, kTimeZoneStart);
    SDParseClockTime(text, zone, &time->time);
    return SDParseTimeZone(zone, &time->timeZone);
}

SDResult SDParseDateTime(const SDChar* text, void* value) {
    auto* dateTime = static_cast<SDDateTime*>(value);
    *dateTime = SDDateTime{};
    const SDChar* start = skipSign(text, &dateTime->negative);
    const SDChar* t = SDFindFirstOf(start, kDateTimeSeparator);
    if (*t == 0) return SDERR_BADCHAR;
    SDParseCalendarDate(start, t, &dateTime->date);
    // The timezone is looked for after the "T" only, so that the date's "-"
    // separators are never taken for one.
    const SDChar* zone = SDFindFirstOf(t + 1, kTimeZoneStart);
    SDParseClockTime(t + 1, zone, &dateTime->time);
    return SDParseTimeZone(zone, &dateTime->timeZone);
}

}  // namespace tavsd

extern "C" {

SDAPI SDResult SDDateFromString(const SDChar* text, SDDate* value) {
    return tavsd::SDParseDate(text, value);
}

SDAPI SDResult SDTimeFromString(const SDChar* text, SDTime* value) {
    return tavsd::SDParseTime(text, value);
}

SDAPI SDResult SDDateTimeFromString(const SDChar* text, SDDateTime* value) {
    return tavsd::SDParseDateTime(text, value);
}

}  // extern "C"
