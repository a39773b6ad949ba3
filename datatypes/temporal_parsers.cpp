// date, time and dateTime text to records.
//
// Only the presence and order of separators are checked, never the ranges of
// the fields: a month 13 is stored as written. A parser's result is that of
// its last conversion (the timezone); a bad character in an earlier field
// leaves that field with the digits read before it and is not reported.
// Each parser walks the text once: every field is converted by the scan that
// finds its end, and the next field starts where that scan stopped. These
// are the plain readings, which read any text.
#include "datatypes/converters.h"
#include "datatypes/decimal_fields.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"

namespace tavsd::internal {

namespace {

// ---- Sub-parsers -------------------------------------------------------------
// The date and the time of day read the piece that begins at text and ends
// where the next part of a dateTime begins (or at the terminator), and store
// that end in *pieceEnd. Each sub-parser fills a record that its caller has
// cleared, checks only the presence of its separators, and returns
// SDERR_BADCHAR when one is missing (the fields before it filled); otherwise
// the result of its last field's conversion. They are inlined into each
// parser, which then makes no call on its usual path.

// year "-" month "-" day, ending at "T"; a third "-" falls into the day.
[[gnu::always_inline]] inline SDResult parseCalendarDate(const SDChar* text, SDCalendarDate* date,
                                                         const SDChar** pieceEnd) {
    const Int32Field year = scanInt32Field<kDateSeparatorOrT, 4, u'-'>(text);
    if (*year.end != u'-') {
        *pieceEnd = year.end;  // also the empty piece
        return SDERR_BADCHAR;
    }
    date->year = year.value;
    const Int32Field month = scanInt32Field<kDateSeparatorOrT, 2, u'-'>(year.end + 1);
    if (*month.end != u'-') {
        *pieceEnd = month.end;
        return SDERR_BADCHAR;
    }
    date->month = month.value;
    const Int32Field day = scanInt32Field<kDateTimeSeparator, 2, u'T'>(month.end + 1);
    date->day = day.value;
    *pieceEnd = day.end;
    return day.result;
}

// hours ":" minutes ":" seconds, ending at the timezone start ("Z", "+" or
// "-"); the seconds never fail.
[[gnu::always_inline]] inline SDResult parseClockTime(const SDChar* text, SDClockTime* time, const SDChar** pieceEnd) {
    const Int32Field hours = scanInt32Field<kClockSeparatorOrTimeZone, 2, u':'>(text);
    if (*hours.end != u':') {
        *pieceEnd = hours.end;
        return SDERR_BADCHAR;
    }
    time->hours = hours.value;
    const Int32Field minutes = scanInt32Field<kClockSeparatorOrTimeZone, 2, u':'>(hours.end + 1);
    if (*minutes.end != u':') {
        *pieceEnd = minutes.end;
        return SDERR_BADCHAR;
    }
    time->minutes = minutes.value;
    *pieceEnd = scanSecondsField<kTimeZoneStart, 2>(minutes.end + 1, &time->seconds);
    return SD_OK;
}

// The timezone tail of a text, up to its terminator: empty (absent), "Z"
// followed by anything, or a sign unit followed by hours ":" minutes.
[[gnu::always_inline]] inline SDResult parseTimeZone(const SDChar* text, SDTimeZone* zone) {
    if (*text == 0) return SD_OK;
    zone->present = 1;
    if (*text == u'Z') {
        zone->utc = 1;
        return SD_OK;
    }
    // The first unit is the sign whatever it is; only "-" makes it negative.
    if (*text == u'-') zone->negative = 1;
    const Int32Field hours = scanInt32Field<kClockSeparator, 2, u':'>(text + 1);
    if (*hours.end == 0) return SDERR_BADCHAR;
    zone->hours = hours.value;
    const Int32Field minutes = scanInt32Field<kTerminatorOnly, 2>(hours.end + 1);
    zone->minutes = minutes.value;
    return minutes.result;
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

SDResult parseDate(const SDChar* text, void* value) {
    auto* date = static_cast<SDDate*>(value);
    *date = SDDate{};
    const SDChar* start = skipSign(text, &date->negative);
    // The first two units of the timezone start set must be the date's two
    // "-"; whatever of the set comes next begins the timezone.
    const Int32Field year = scanInt32Field<kTimeZoneStart, 4, u'-'>(start);
    if (*year.end != u'-') return SDERR_BADCHAR;
    const Int32Field month = scanInt32Field<kTimeZoneStart, 2, u'-'>(year.end + 1);
    if (*month.end != u'-') return SDERR_BADCHAR;
    const Int32Field day = scanInt32Field<kTimeZoneStart, 2>(month.end + 1);
    date->date.year = year.value;
    date->date.month = month.value;
    date->date.day = day.value;
    return parseTimeZone(day.end, &date->timeZone);
}

SDResult parseTime(const SDChar* text, void* value) {
    auto* time = static_cast<SDTime*>(value);
    *time = SDTime{};
    // A time has no sign: a leading "-" already starts the timezone.
    const SDChar* zone = nullptr;
    parseClockTime(text, &time->time, &zone);
    return parseTimeZone(zone, &time->timeZone);
}

SDResult parseDateTime_plain(const SDChar* text, void* value) {
    auto* dateTime = static_cast<SDDateTime*>(value);
    *dateTime = SDDateTime{};
    const SDChar* start = skipSign(text, &dateTime->negative);
    // No separator of the date is required, only the "T".
    const SDChar* t = nullptr;
    parseCalendarDate(start, &dateTime->date, &t);
    if (*t == 0) {
        dateTime->date = SDCalendarDate{};
        return SDERR_BADCHAR;
    }
    // The timezone is looked for after the "T" only, so that the date's "-"
    // separators are never taken for one.
    const SDChar* zone = nullptr;
    parseClockTime(t + 1, &dateTime->time, &zone);
    return parseTimeZone(zone, &dateTime->timeZone);
}

// The dateTime parser's readings: this one, the SSE2 one of
// date_time_fast_path.cpp and the AVX-512 one of date_time_wide_path.cpp.
SDResult parseDateTime(const SDChar* text, void* value) { return readAtLevel<Family::dateTime>(text, value); }

}  // namespace tavsd::internal
