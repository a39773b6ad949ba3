// What the temporal parser targets share: field-wise equality of the value
// records, the values that the text format can carry back, and the round
// trip text -> record -> text -> record.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz_support.h"

namespace fuzz {

inline bool isFlag(int32_t flag) { return flag == 0 || flag == 1; }

inline bool same(const SDTimeZone& a, const SDTimeZone& b) {
    return a.present == b.present && a.utc == b.utc && a.negative == b.negative && a.hours == b.hours &&
           a.minutes == b.minutes;
}
inline bool same(const SDCalendarDate& a, const SDCalendarDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}
inline bool same(const SDClockTime& a, const SDClockTime& b) {
    return a.hours == b.hours && a.minutes == b.minutes && sameSeconds(a.seconds, b.seconds);
}
inline bool same(const SDDate& a, const SDDate& b) {
    return a.negative == b.negative && same(a.date, b.date) && same(a.timeZone, b.timeZone);
}
inline bool same(const SDTime& a, const SDTime& b) { return same(a.time, b.time) && same(a.timeZone, b.timeZone); }
inline bool same(const SDDateTime& a, const SDDateTime& b) {
    return a.negative == b.negative && same(a.date, b.date) && same(a.time, b.time) && same(a.timeZone, b.timeZone);
}
inline bool same(const SDDuration& a, const SDDuration& b) {
    return a.negative == b.negative && a.yearsPresent == b.yearsPresent && a.years == b.years &&
           a.monthsPresent == b.monthsPresent && a.months == b.months && a.daysPresent == b.daysPresent &&
           a.days == b.days && a.hoursPresent == b.hoursPresent && a.hours == b.hours &&
           a.minutesPresent == b.minutesPresent && a.minutes == b.minutes && a.secondsPresent == b.secondsPresent &&
           sameSeconds(a.seconds, b.seconds);
}

inline bool flagsValid(const SDTimeZone& zone) {
    return isFlag(zone.present) && isFlag(zone.utc) && isFlag(zone.negative);
}

// Seconds print with "%.2f": they come back only when that text reads back
// as the same double (two decimals at most, or infinite, or NaN).
inline bool secondsSurvivePrinting(double seconds) {
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return sameSeconds(std::strtod(text, nullptr), seconds);
}

// A field printed with its sign inside a date or a clock time would be read
// as a separator or the start of a timezone: only values without a '-'
// come back there. Offsets and duration fields carry their sign safely.
inline bool dateSurvives(const SDCalendarDate& date) { return date.year >= 0 && date.month >= 0 && date.day >= 0; }
inline bool clockSurvives(const SDClockTime& time) {
    return time.hours >= 0 && time.minutes >= 0 && !std::signbit(time.seconds) && secondsSurvivePrinting(time.seconds);
}

// Whether the text of each record reads back as the same record.
inline bool recordSurvives(const SDDate& v) { return dateSurvives(v.date); }
inline bool recordSurvives(const SDTime& v) { return clockSurvives(v.time); }
inline bool recordSurvives(const SDDateTime& v) { return dateSurvives(v.date) && clockSurvives(v.time); }
inline bool recordSurvives(const SDDuration& v) { return secondsSurvivePrinting(v.seconds); }

// The record a parser gives for the text of `v`: flags as 0 or 1, and the
// fields that the text leaves out as zeros.
inline SDTimeZone normalized(const SDTimeZone& z) {
    if (z.present == 0) return SDTimeZone{};
    if (z.utc != 0) return SDTimeZone{1, 1, 0, 0, 0};
    return SDTimeZone{1, 0, z.negative != 0, z.hours, z.minutes};
}
inline SDDate normalized(const SDDate& v) { return SDDate{v.negative != 0, v.date, normalized(v.timeZone)}; }
inline SDTime normalized(const SDTime& v) { return SDTime{v.time, normalized(v.timeZone)}; }
inline SDDateTime normalized(const SDDateTime& v) {
    return SDDateTime{v.negative != 0, v.date, v.time, normalized(v.timeZone)};
}
inline SDDuration normalized(const SDDuration& v) {
    const auto keep = [](int32_t present, int32_t value) { return present != 0 ? value : 0; };
    return SDDuration{v.negative != 0,
                      v.yearsPresent != 0,
                      keep(v.yearsPresent, v.years),
                      v.monthsPresent != 0,
                      keep(v.monthsPresent, v.months),
                      v.daysPresent != 0,
                      keep(v.daysPresent, v.days),
                      v.hoursPresent != 0,
                      keep(v.hoursPresent, v.hours),
                      v.minutesPresent != 0,
                      keep(v.minutesPresent, v.minutes),
                      v.secondsPresent != 0,
                      v.secondsPresent != 0 ? v.seconds : 0.0};
}

// Parses the input; when that succeeds and the format can carry the record,
// formats it and parses the text again, which must give the same record.
template <class Record>
void checkRoundTrip(SDResult (*parse)(const SDChar*, Record*), SDResult (*format)(const Record*, SDStringRef*),
                    bool (*flagsValid)(const Record&), const uint8_t* data, size_t size) {
    const Utf16Text input(data, size);
    std::unique_ptr<Record> first(new Record);
    const SDResult result = parse(input.text(), first.get());
    FUZZ_CHECK(result == SD_OK || result == SDERR_BADCHAR);
    FUZZ_CHECK(flagsValid(*first));
    if (result != SD_OK || !recordSurvives(*first)) return;

    SDStringRef probe{0, nullptr};
    FUZZ_CHECK(format(first.get(), &probe) == SDERR_BUFFERTOOSMALL || probe.length == 0);
    const uint32_t length = probe.length;
    // The formatters write no terminator: a block of exactly the length.
    std::unique_ptr<SDChar[]> text(new SDChar[length + 1]);
    SDStringRef out{length, text.get()};
    FUZZ_CHECK(format(first.get(), &out) == SD_OK);
    FUZZ_CHECK(out.length == length && out.text == text.get());
    text[length] = 0;

    std::unique_ptr<Record> second(new Record);
    FUZZ_CHECK(parse(text.get(), second.get()) == SD_OK);
    if (!same(*first, *second)) {
        std::fprintf(stderr, "formatted as: ");
        for (uint32_t i = 0; i < length; ++i) std::fputc(static_cast<char>(text[i]), stderr);
        std::fputc('\n', stderr);
    }
    FUZZ_CHECK(same(*first, *second));
}

}  // namespace fuzz
