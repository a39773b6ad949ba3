// date, time and dateTime text to records.
//
// Only the presence and order of separators are checked, never the ranges of
// the fields: a month 13 is stored as written. A parser's result is that of
// its last conversion (the timezone); a bad character in an earlier field
// leaves that field with the digits read before it and is not reported.
// Each parser walks the text once: every search starts where the previous
// one stopped.
#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "tavsd/tavsd.h"

namespace tavsd {

namespace {

// The two separators of a three-field piece, each standing at the piece's
// end when it is missing. The piece ends at the first unit of `end`, or at
// the terminator; a third separator belongs to the last field.
struct ThreeFields {
    const SDChar* firstSeparator;
    const SDChar* secondSeparator;
    const SDChar* end;
};

// separatorOrEnd is the union of the separator and `end`.
ThreeFields splitThreeFields(const SDChar* text, SDChar separator, const SDCharSet& separatorOrEnd,
                             const SDCharSet& end) {
    const SDChar* first = SDFindFirstOf(text, separatorOrEnd);
    if (*first != separator) return {first, first, first};
    const SDChar* second = SDFindFirstOf(first + 1, separatorOrEnd);
    if (*second != separator) return {first, second, second};
    return {first, second, SDFindFirstOf(second + 1, end)};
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

SDResult SDParseCalendarDate(const SDChar* text, SDCalendarDate* date, const SDChar** pieceEnd) {
    *date = SDCalendarDate{};
    const ThreeFields fields = splitThreeFields(text, u'-', kDateSeparatorOrT, kDateTimeSeparator);
    *pieceEnd = fields.end;
    if (fields.firstSeparator == fields.end) return SDERR_BADCHAR;  // also the empty piece
    SDParseInt32Span(text, fields.firstSeparator, &date->year);
    if (fields.secondSeparator == fields.end) return SDERR_BADCHAR;
    SDParseInt32Span(fields.firstSeparator + 1, fields.secondSeparator, &date->month);
    return SDParseInt32Span(fields.secondSeparator + 1, fields.end, &date->day);
}

SDResult SDParseClockTime(const SDChar* text, SDClockTime* time, const SDChar** pieceEnd) {
    *time = SDClockTime{};
    const ThreeFields fields = splitThreeFields(text, u':', kClockSeparatorOrTimeZone, kTimeZoneStart);
    *pieceEnd = fields.end;
    if (fields.firstSeparator == fields.end) return SDERR_BADCHAR;
    SDParseInt32Span(text, fields.firstSeparator, &time->hours);
    if (fields.secondSeparator == fields.end) return SDERR_BADCHAR;
    SDParseInt32Span(fields.firstSeparator + 1, fields.secondSeparator, &time->minutes);
    time->seconds = SDParseRealSpan(fields.secondSeparator + 1, fields.end);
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
    const SDChar* separator = SDFindFirstOf(hours, kClockSeparator);
    if (*separator == 0) return SDERR_BADCHAR;
    SDParseInt32Span(hours, separator, &zone->hours);
    return SDParseInt32(separator + 1, &zone->minutes);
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
    SDParseInt32Span(start, p, &date->date.year);
    SDParseInt32Span(p + 1, q, &date->date.month);
    SDParseInt32Span(q + 1, zone, &date->date.day);
    return SDParseTimeZone(zone, &date->timeZone);
}

SDResult SDParseTime(const SDChar* text, void* value) {
    auto* time = static_cast<SDTime*>(value);
    *time = SDTime{};
    // A time has no sign: a leading "-" already starts the timezone.
    const SDChar* zone = nullptr;
    SDParseClockTime(text, &time->time, &zone);
    return SDParseTimeZone(zone, &time->timeZone);
}

SDResult SDParseDateTime(const SDChar* text, void* value) {
    auto* dateTime = static_cast<SDDateTime*>(value);
    *dateTime = SDDateTime{};
    const SDChar* start = skipSign(text, &dateTime->negative);
    // No separator of the date is required, only the "T".
    const SDChar* t = nullptr;
    SDParseCalendarDate(start, &dateTime->date, &t);
    if (*t == 0) {
        dateTime->date = SDCalendarDate{};
        return SDERR_BADCHAR;
    }
    // The timezone is looked for after the "T" only, so that the date's "-"
    // separators are never taken for one.
    const SDChar* zone = nullptr;
    SDParseClockTime(t + 1, &dateTime->time, &zone);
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
