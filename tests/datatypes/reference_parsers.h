// A plain model of the temporal parsers for differential tests: each parser
// copies its text, cuts the copy into pieces by writing terminators at the
// separators it finds, and hands every piece to the terminated integer and
// real conversions. Slow and obvious; the library's parsers must agree with
// it on every text, whatever their fast paths do.
#pragma once

#include <string>
#include <string_view>

#include "datatypes/converters.h"
#include "tavsd/tavsd.h"

namespace reference {

// A working copy, terminator included; cutting writes a terminator.
class Copy {
public:
    // The pushed zero makes the terminator an element of the string, so the parsers may write
    // there too. They do so when no separator is found and `cut` is itself the terminator.
    explicit Copy(const SDChar* text) : units_(text) { units_.push_back(0); }
    SDChar* at(std::size_t i) { return units_.data() + i; }
    SDChar* begin() { return units_.data(); }

private:
    std::u16string units_;
};

// The first unit of text in `set`, or its terminator.
inline SDChar* findFirstOf(SDChar* text, std::u16string_view set) {
    while (*text != 0 && set.find(*text) == std::u16string_view::npos) ++text;
    return text;
}

// Without `result` the conversion's code is dropped and the piece counts as 0 unless the call
// stored something else. The parsers below ask for the code only where it can decide their own.
inline int32_t integer(const SDChar* piece, SDResult* result = nullptr) {
    int32_t value = 0;
    const SDResult code = SDLongFromString(piece, &value);
    if (result != nullptr) *result = code;
    return value;
}

// "2024-05-17" is cut at both dashes into 2024, 5 and 17. Only the day's code is returned. Fields
// stored before a rejection stay: "2024-05" fails with the year set and the month still 0.
inline SDResult parseCalendarDate(const SDChar* text, SDCalendarDate* date) {
    Copy copy(text);
    *date = SDCalendarDate{};
    if (*copy.begin() == 0) return SDERR_BADCHAR;
    SDChar* p = findFirstOf(copy.begin(), u"-");
    if (*p == 0) return SDERR_BADCHAR;
    *p = 0;
    date->year = integer(copy.begin());
    SDChar* q = findFirstOf(p + 1, u"-");
    if (*q == 0) return SDERR_BADCHAR;
    *q = 0;
    date->month = integer(p + 1);
    SDResult result;
    date->day = integer(q + 1, &result);
    return result;
}

inline SDResult parseTimeZone(const SDChar* text, SDTimeZone* zone) {
    Copy copy(text);
    *zone = SDTimeZone{};
    SDChar* first = copy.begin();
    // No zone at all is valid and leaves every field zero, `present` included.
    if (*first == 0) return SD_OK;
    zone->present = 1;
    // Returns at once, so units after the Z are not looked at.
    if (*first == u'Z') {
        zone->utc = 1;
        return SD_OK;
    }
    if (*first == u'-') zone->negative = 1;
    // The search starts past the sign. A sign without a colon, as in "-05", is rejected with
    // `present` and `negative` already set and the hours still 0.
    SDChar* p = findFirstOf(first + 1, u":");
    if (*p == 0) return SDERR_BADCHAR;
    *p = 0;
    zone->hours = integer(first + 1);
    SDResult result;
    zone->minutes = integer(p + 1, &result);
    return result;
}

inline SDResult parseClockTime(const SDChar* text, SDClockTime* time) {
    Copy copy(text);
    *time = SDClockTime{};
    if (*copy.begin() == 0) return SDERR_BADCHAR;
    SDChar* p = findFirstOf(copy.begin(), u":");
    if (*p == 0) return SDERR_BADCHAR;
    *p = 0;
    time->hours = integer(copy.begin());
    SDChar* q = findFirstOf(p + 1, u":");
    if (*q == 0) return SDERR_BADCHAR;
    *q = 0;
    time->minutes = integer(p + 1);
    // The real conversion returns no code, so once both colons are found nothing in the seconds
    // can make this fail.
    time->seconds = tavsd::internal::parseReal(q + 1);
    return SD_OK;
}

constexpr std::u16string_view kTimeZoneStart = u"Z+-";

inline SDResult date(const SDChar* text, SDDate* value) {
    Copy copy(text);
    *value = SDDate{};
    SDChar* start = copy.begin();
    if (*start == u'-') {
        value->negative = 1;
        ++start;
    }
    // Dashes separate the fields and may also start the zone, so they are told apart by position:
    // the first two hits must be dashes and the third starts the zone. "-2024-05-17-05:00" gives
    // the sign, 2024, 5, 17 and the zone "-05:00".
    SDChar* p = findFirstOf(start, kTimeZoneStart);
    if (*p != u'-') return SDERR_BADCHAR;
    SDChar* q = findFirstOf(p + 1, kTimeZoneStart);
    if (*q != u'-') return SDERR_BADCHAR;
    SDChar* r = findFirstOf(q + 1, kTimeZoneStart);
    // The unit is saved because it belongs to the zone, as its sign or its Z, yet the date needs a
    // terminator in its place. It must be back before parseTimeZone reads from r.
    const SDChar cut = *r;
    *r = 0;
    // The date's own code is dropped; from here the zone alone decides the result.
    parseCalendarDate(start, &value->date);
    *r = cut;
    return parseTimeZone(r, &value->timeZone);
}

inline SDResult time(const SDChar* text, SDTime* value) {
    Copy copy(text);
    *value = SDTime{};
    // A time has no sign of its own, so a leading dash starts the zone: "-05:00" leaves the clock
    // time zero and still returns SD_OK.
    SDChar* r = findFirstOf(copy.begin(), kTimeZoneStart);
    const SDChar cut = *r;
    *r = 0;
    parseClockTime(copy.begin(), &value->time);
    *r = cut;
    return parseTimeZone(r, &value->timeZone);
}

inline SDResult dateTime(const SDChar* text, SDDateTime* value) {
    Copy copy(text);
    *value = SDDateTime{};
    SDChar* start = copy.begin();
    if (*start == u'-') {
        value->negative = 1;
        ++start;
    }
    // Splitting at the T first keeps the date's dashes out of the zone search, which starts after
    // it.
    SDChar* p = findFirstOf(start, u"T");
    if (*p == 0) return SDERR_BADCHAR;
    *p = 0;
    parseCalendarDate(start, &value->date);
    SDChar* r = findFirstOf(p + 1, kTimeZoneStart);
    const SDChar cut = *r;
    *r = 0;
    parseClockTime(p + 1, &value->time);
    *r = cut;
    return parseTimeZone(r, &value->timeZone);
}

inline SDResult duration(const SDChar* text, SDDuration* value) {
    Copy copy(text);
    *value = SDDuration{};
    SDResult result = SD_OK;
    SDChar* cur = copy.begin();
    if (*cur == u'-') {
        value->negative = 1;
        ++cur;
    }
    if (*cur != u'P') return SDERR_BADCHAR;
    ++cur;
    constexpr std::u16string_view kDesignators = u"YMDTHS";
    SDChar* f = findFirstOf(cur, kDesignators);
    // A step whose designator is not the next one found changes nothing, so fields may be missing
    // but not out of order. In "PT5M" the months step sees T and passes; T is consumed, and the
    // same letter then counts as minutes. Each conversion overwrites `result`, so the last integer
    // field decides the code.
    const auto integerStep = [&](SDChar designator, int32_t* present, int32_t* field) {
        if (*f != designator) return;
        *f = 0;
        if (field != nullptr) {
            *field = integer(cur, &result);
            *present = 1;
        }
        cur = f + 1;
        f = findFirstOf(cur, kDesignators);
    };
    integerStep(u'Y', &value->yearsPresent, &value->years);
    integerStep(u'M', &value->monthsPresent, &value->months);
    integerStep(u'D', &value->daysPresent, &value->days);
    integerStep(u'T', nullptr, nullptr);
    integerStep(u'H', &value->hoursPresent, &value->hours);
    integerStep(u'M', &value->minutesPresent, &value->minutes);
    if (*f == u'S') {
        *f = 0;
        value->seconds = tavsd::internal::parseReal(cur);
        value->secondsPresent = 1;
        // Seconds have no code of their own and clear one left by an earlier field.
        result = SD_OK;
        cur = f + 1;
    }
    // Catches digits without a designator and fields out of order: "P1D2Y" stops at "2Y" with the
    // days already stored. A bare "P" has nothing left over and passes.
    if (*cur != 0) return SDERR_BADCHAR;
    return result;
}

}  // namespace reference
