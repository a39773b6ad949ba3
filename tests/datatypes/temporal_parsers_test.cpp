// date, time and dateTime parsers: separators, the result rule (the
// timezone's result is the parser's; earlier fields fail silently), partial
// records after SDERR_BADCHAR, and texts longer than 63 characters.
#include <gtest/gtest.h>

#include <string>

#include "temporal_checks.h"

namespace {

using temporal_checks::expectParses;
using temporal_checks::expectRejects;

// What a parsed record must hold when its text has no timezone: all fields zero, not just present.
constexpr SDTimeZone kNoZone{};
constexpr SDTimeZone kUtc{.present = 1, .utc = 1, .negative = 0, .hours = 0, .minutes = 0};

constexpr SDTimeZone offset(int32_t negative, int32_t hours, int32_t minutes) {
    return SDTimeZone{.present = 1, .utc = 0, .negative = negative, .hours = hours, .minutes = minutes};
}

// Builds the record that a parse must leave behind, also after a failure. Without a third argument
// the text is expected to have set no zone.
constexpr SDDate date(int32_t negative, SDCalendarDate day, SDTimeZone zone = kNoZone) {
    return SDDate{.negative = negative, .date = day, .timeZone = zone};
}

// There is no sign parameter, because a time record has no sign of its own.
constexpr SDTime timeOfDay(SDClockTime clock, SDTimeZone zone = kNoZone) {
    return SDTime{.time = clock, .timeZone = zone};
}

constexpr SDDateTime dateTime(int32_t negative, SDCalendarDate day, SDClockTime clock, SDTimeZone zone = kNoZone) {
    return SDDateTime{.negative = negative, .date = day, .time = clock, .timeZone = zone};
}

TEST(DateParser, AcceptsDatesWithEveryTimezoneForm) {
    expectParses(SDDateFromString, u"2004-04-12", date(0, {2004, 4, 12}));
    expectParses(SDDateFromString, u"-0044-03-15Z", date(1, {44, 3, 15}, kUtc));
    expectParses(SDDateFromString, u"2004-04-12+05:30", date(0, {2004, 4, 12}, offset(0, 5, 30)));
    expectParses(SDDateFromString, u"2004-04-12-05:00", date(0, {2004, 4, 12}, offset(1, 5, 0)));
    // Reading ends at the "Z"; what follows it is ignored and does not fail the parse.
    expectParses(SDDateFromString, u"2004-04-12Zjunk", date(0, {2004, 4, 12}, kUtc));
    // No widths and no ranges are checked.
    expectParses(SDDateFromString, u"7-99-0", date(0, {7, 99, 0}));
    expectParses(SDDateFromString, u"2004-04-12+99:75", date(0, {2004, 4, 12}, offset(0, 99, 75)));
    // 2147483648 is one more than the largest int32_t and comes out as the smallest one. That
    // value is spelled -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
    expectParses(SDDateFromString, u"2147483648-04-12", date(0, {-2147483647 - 1, 4, 12}));
}

TEST(DateParser, ReportsOnlyTheTimezonesResult) {
    // A field keeps the digits before its first bad character: "1x" gives day 1. With no timezone
    // in the text nothing can report the failure.
    expectParses(SDDateFromString, u"2004-04-1x", date(0, {2004, 4, 1}));
    expectParses(SDDateFromString, u"2x04-0y-12", date(0, {2, 0, 12}));
    // Even within the zone only the minutes count: "x5" leaves the hours at 0 silently, and the
    // good "30" decides the result.
    expectParses(SDDateFromString, u"2004-04-12+x5:30", date(0, {2004, 4, 12}, offset(0, 0, 30)));
    // Here the minutes are the bad piece, so the parser fails, yet the 3 read before the "x" stays
    // in the record.
    expectRejects(SDDateFromString, u"2004-04-12+05:3x", SDERR_BADCHAR, date(0, {2004, 4, 12}, offset(0, 5, 3)));
    // The minutes piece runs to the end of the text, so the second ":" is a bad character in it;
    // the 30 before it is kept.
    expectRejects(SDDateFromString, u"2004-04-12+05:30:00", SDERR_BADCHAR, date(0, {2004, 4, 12}, offset(0, 5, 30)));
}

TEST(DateParser, RejectsMissingSeparators) {
    // The first two of "Z", "+", "-" after the sign must be the date's "-".
    expectRejects(SDDateFromString, u"", SDERR_BADCHAR, date(0, {}));
    // Both separators must be found before a field is stored: the year is readable here, yet the
    // whole date stays zero.
    expectRejects(SDDateFromString, u"2004-04", SDERR_BADCHAR, date(0, {}));
    expectRejects(SDDateFromString, u"2004+04-12", SDERR_BADCHAR, date(0, {}));
    // The "Z" is the second mark found and stands where the date's second "-" must be.
    expectRejects(SDDateFromString, u"2004-04Z12", SDERR_BADCHAR, date(0, {}));
    // The leading "-" is taken before the separators are looked for, so negative is set even
    // though the parse fails.
    expectRejects(SDDateFromString, u"-2004Z04-12", SDERR_BADCHAR, date(1, {}));
    // The first "-" is the sign and the second a separator, so the other separator is missing.
    expectRejects(SDDateFromString, u"--", SDERR_BADCHAR, date(1, {}));
    // A sign with no ":" after it: the date is kept and the zone is present.
    expectRejects(SDDateFromString, u"2004-04-12+05", SDERR_BADCHAR, date(0, {2004, 4, 12}, offset(0, 0, 0)));
    // The third "-" after the year starts a zone, so present and negative are set before the
    // missing ":" fails the parse.
    expectRejects(SDDateFromString, u"2004-04-12-", SDERR_BADCHAR, date(0, {2004, 4, 12}, offset(1, 0, 0)));
}

TEST(TimeParser, AcceptsTimesWithEveryTimezoneForm) {
    expectParses(SDTimeFromString, u"13:20:00.5Z", timeOfDay({13, 20, 0.5}, kUtc));
    expectParses(SDTimeFromString, u"13:20:45.25+05:30", timeOfDay({13, 20, 45.25}, offset(0, 5, 30)));
    expectParses(SDTimeFromString, u"1:2:3-10:00", timeOfDay({1, 2, 3.0}, offset(1, 10, 0)));
    // Digits after the "Z" are not read as an offset; hours and minutes stay 0.
    expectParses(SDTimeFromString, u"13:20:45.5Z07:00", timeOfDay({13, 20, 45.5}, kUtc));
    expectParses(SDTimeFromString, u"25:75:99", timeOfDay({25, 75, 99.0}));
    // Seconds take the longest number at the start of their piece.
    expectParses(SDTimeFromString, u"13:20:4x5", timeOfDay({13, 20, 4.0}));
    // An exponent belongs to the number, so "1e2" is 100 seconds.
    expectParses(SDTimeFromString, u"13:20:1e2", timeOfDay({13, 20, 100.0}));
    // No number at the start of the piece gives 0, and the parse still succeeds.
    expectParses(SDTimeFromString, u"13:20:junk", timeOfDay({13, 20, 0.0}));
}

TEST(TimeParser, FailsOnlyThroughTheTimezone) {
    // A missing clock separator is not part of the result.
    expectParses(SDTimeFromString, u"", timeOfDay({}));
    // A field is stored only when the ":" after it is found: 13 has one, while 20 does not, so the
    // minutes stay 0.
    expectParses(SDTimeFromString, u"13:20", timeOfDay({13, 0, 0.0}));
    // Without a ":" even the hours are not stored.
    expectParses(SDTimeFromString, u"13", timeOfDay({}));
    expectParses(SDTimeFromString, u"1x:20:00", timeOfDay({1, 20, 0.0}));
    // A time has no sign: a leading "-" starts the timezone.
    expectParses(SDTimeFromString, u"-05:00", timeOfDay({}, offset(1, 5, 0)));
    // As with dates, a zone without ":" sets present and the sign but not the hours, so the 05 is
    // lost. The clock read before it is kept.
    expectRejects(SDTimeFromString, u"13:20:45.5+05", SDERR_BADCHAR, timeOfDay({13, 20, 45.5}, offset(0, 0, 0)));
    // The ":" is there, so the hours are stored as 5 before the minutes fail on "x".
    expectRejects(SDTimeFromString, u"13:20:45+05:x0", SDERR_BADCHAR, timeOfDay({13, 20, 45.0}, offset(0, 5, 0)));
}

TEST(DateTimeParser, AcceptsDateTimes) {
    expectParses(SDDateTimeFromString, u"2004-04-12T10:00:00-05:00",
                 dateTime(0, {2004, 4, 12}, {10, 0, 0.0}, offset(1, 5, 0)));
    expectParses(SDDateTimeFromString, u"-0044-03-15T13:20:45.5+05:30",
                 dateTime(1, {44, 3, 15}, {13, 20, 45.5}, offset(0, 5, 30)));
    expectParses(SDDateTimeFromString, u"2004-04-12T10:00:00Zjunk", dateTime(0, {2004, 4, 12}, {10, 0, 0.0}, kUtc));
    // The "T" is the only mark that must be present: with nothing around it, all fields stay zero
    // and the parse succeeds.
    expectParses(SDDateTimeFromString, u"T", dateTime(0, {}, {}));
    expectParses(SDDateTimeFromString, u"-T", dateTime(1, {}, {}));
}

TEST(DateTimeParser, ChecksNoDateSeparatorAndReportsOnlyTheTimezone) {
    // The year ends at a "-" and is stored; the month has no "-" after it, so it stays 0, and so
    // does the day. SDDateFromString would reject a date with one separator.
    expectParses(SDDateTimeFromString, u"2004-04T10:00:00", dateTime(0, {2004, 0, 0}, {10, 0, 0.0}));
    // No "-" at all, so even the year is dropped, while the time after the "T" is still read.
    expectParses(SDDateTimeFromString, u"2004T10:00:00", dateTime(0, {}, {10, 0, 0.0}));
    expectParses(SDDateTimeFromString, u"2004-04-12T10:00", dateTime(0, {2004, 4, 12}, {10, 0, 0.0}));
    // A third "-" before the "T" falls into the day.
    expectParses(SDDateTimeFromString, u"2004-04-12-3T10:00:00", dateTime(0, {2004, 4, 12}, {10, 0, 0.0}));
    // The zone is looked for behind the "T", so the "-" signs of the date are not taken for an
    // offset.
    expectRejects(SDDateTimeFromString, u"2004-04-12T10:00:00+05", SDERR_BADCHAR,
                  dateTime(0, {2004, 4, 12}, {10, 0, 0.0}, offset(0, 0, 0)));
}

TEST(DateTimeParser, RejectsAMissingT) {
    // The "T" is looked for first: without it neither date nor time is read, although both are
    // well formed.
    expectRejects(SDDateTimeFromString, u"2004-04-12 10:00:00", SDERR_BADCHAR, dateTime(0, {}, {}));
    expectRejects(SDDateTimeFromString, u"", SDERR_BADCHAR, dateTime(0, {}, {}));
    // Only a capital "T" counts. The sign has been taken by then and stays in the record.
    expectRejects(SDDateTimeFromString, u"-2004-04-12t10:00:00", SDERR_BADCHAR, dateTime(1, {}, {}));
}

// Texts over 63 characters are read in full: what stands beyond the 63rd
// character is neither cut off nor read past the terminator.
TEST(TemporalParsers, ReadLongTextsInFull) {
    // 70 zeros alone are longer than 63 characters, so each piece that contains them crosses that
    // length by itself.
    const std::u16string zeros(70, u'0');
    // Leading zeros change no value: a year of 74 characters is still 2004 and a day of 72 is
    // still 12.
    expectParses(SDDateFromString, zeros + u"2004-04-" + zeros + u"12Z", date(0, {2004, 4, 12}, kUtc));
    // The zone has 71 digits but no ":", so it fails like "+05" does and its hours stay 0.
    expectRejects(SDDateFromString, u"2004-04-12+" + zeros + u"5", SDERR_BADCHAR,
                  date(0, {2004, 4, 12}, offset(0, 0, 0)));
    // Seconds, offset hours and offset minutes are each a long piece, so each one's end must be
    // found past the 63rd character.
    expectParses(SDTimeFromString, u"13:20:" + zeros + u"45.25-" + zeros + u"1:" + zeros + u"30",
                 timeOfDay({13, 20, 45.25}, offset(1, 1, 30)));
    // The final 1 is far below the precision of a double, so the seconds are exactly 45.5, and the
    // zone behind the long fraction must still be found.
    expectParses(SDDateTimeFromString, u"2004-04-12T13:20:45.5" + zeros + u"1+05:30",
                 dateTime(0, {2004, 4, 12}, {13, 20, 45.5}, offset(0, 5, 30)));
    expectRejects(SDDateTimeFromString, zeros + u"2004-04-12 13:20:45", SDERR_BADCHAR, dateTime(0, {}, {}));
}

}  // namespace
