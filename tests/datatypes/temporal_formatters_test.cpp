// date, time, dateTime and duration formatters: widths as minimum widths,
// negative fields, the timezone forms, seconds rounding, texts of any
// length, and the capacity rule (L fits with no terminator, L - 1 does not).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "datatypes/temporal.h"
#include "temporal_checks.h"

namespace {

using temporal_checks::duration;
using temporal_checks::expectFormats;

// The longest decimal text of an int32_t: "-2147483648" has 11 characters, against 10 for kMax.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Zero-initialized, so present is 0 and no timezone text is expected.
constexpr SDTimeZone kNoZone{};
constexpr SDTimeZone kUtc{.present = 1, .utc = 1, .negative = 0, .hours = 0, .minutes = 0};

// The sign of an offset lives in its own flag: offset(1, 10, 0) stands for "-10:00". Negative
// hours or minutes would bring their own "-" as well.
constexpr SDTimeZone offset(int32_t negative, int32_t hours, int32_t minutes) {
    return SDTimeZone{.present = 1, .utc = 0, .negative = negative, .hours = hours, .minutes = minutes};
}

// The timezone is part of the record, so clock and zone are joined here and compared as one text.
void expectTime(SDClockTime clock, SDTimeZone zone, std::string_view text) {
    expectFormats(SDTimeToString, SDTime{.time = clock, .timeZone = zone}, text);
}

void expectDate(int32_t negative, SDCalendarDate day, SDTimeZone zone, std::string_view text) {
    expectFormats(SDDateToString, SDDate{.negative = negative, .date = day, .timeZone = zone}, text);
}

TEST(DateFormatter, PadsToMinimumWidthsAndKeepsSigns) {
    // The year is padded to four digits and the "-" of the flag comes on top of them: 44 gives
    // "0044", then "-0044".
    expectDate(1, {44, 3, 15}, kNoZone, "-0044-03-15");
    expectDate(0, {2004, 4, 12}, kUtc, "2004-04-12Z");
    expectDate(0, {0, 0, 0}, kNoZone, "0000-00-00");
    expectDate(0, {12345, 123, 456}, kNoZone, "12345-123-456");
    // A minus sign counts toward the minimum width: -5 in four places is "-005", -3 in two is "-3"
    // and -12 is "-12". The doubled "-" is a separator followed by the field's own sign.
    expectDate(0, {-5, -3, -12}, kNoZone, "-005--3--12");
    // The first "-" comes from the flag and the second from the year, so the two are neither
    // merged nor cancelled.
    expectDate(1, {kMin, kMax, kMin}, kNoZone, "--2147483648-2147483647--2147483648");
}

TEST(DateFormatter, WritesEveryTimezoneForm) {
    expectDate(0, {2004, 4, 12}, offset(0, 10, 0), "2004-04-12+10:00");
    expectDate(0, {2004, 4, 12}, offset(1, 10, 0), "2004-04-12-10:00");
    expectDate(0, {2004, 4, 12}, offset(0, 5, 30), "2004-04-12+05:30");
    // The flag gives the "+", and -5 already fills its two places, so the two signs stand side by
    // side.
    expectDate(0, {2004, 4, 12}, offset(0, -5, -3), "2004-04-12+-5:-3");
    // "Z" hides the offset; an absent zone writes nothing whatever it holds.
    expectDate(0, {2004, 4, 12}, SDTimeZone{1, 1, 1, 5, 30}, "2004-04-12Z");
    // The same zone as above except for present, which is tested before utc: with 0 there, not
    // even "Z" is written.
    expectDate(0, {2004, 4, 12}, SDTimeZone{0, 1, 1, 5, 30}, "2004-04-12");
    // Any nonzero flag counts as set.
    expectDate(7, {2004, 4, 12}, SDTimeZone{-1, 0, 2, 1, 0}, "-2004-04-12-01:00");
}

// Hours and minutes are padded to two digits, but seconds have no minimum width: 5.5 is "5.50",
// not "05.50".
TEST(TimeFormatter, WritesSecondsWithTwoDecimals) {
    expectTime({9, 5, 5.5}, kNoZone, "09:05:5.50");
    expectTime({13, 20, 45.5}, offset(0, 5, 30), "13:20:45.50+05:30");
    expectTime({0, 0, 0.0}, kUtc, "00:00:0.00Z");
    // Rounding never carries into the minutes: 59.999 becomes "60.00" and the minute stays 59.
    expectTime({23, 59, 59.999}, kNoZone, "23:59:60.00");
    expectTime({1, 2, 0.005}, kNoZone, "01:02:0.01");  // 0.005 is slightly above: 0.005000000000000000104
    expectTime({1, 2, 0.125}, kNoZone, "01:02:0.12");  // exact ties go to even
    // Also an exact tie, between 0.37 and 0.38. The even last digit is 8 this time, so it goes up
    // where 0.125 went down.
    expectTime({1, 2, 0.375}, kNoZone, "01:02:0.38");
    expectTime({1, 2, 2.675}, kNoZone, "01:02:2.67");  // 2.67499999999999982236431605997495353221893310546875
    // The sign bit decides the "-", not the rounded value, so both a negative zero and -0.001 keep
    // it in front of "0.00".
    expectTime({1, 2, -0.0}, kNoZone, "01:02:-0.00");
    expectTime({1, 2, -0.001}, kNoZone, "01:02:-0.00");
    expectTime({1, 2, 1e20}, kNoZone, "01:02:100000000000000000000.00");
    // This is 2 to the 63rd, one more than the largest int64_t, so a conversion of the seconds
    // through that type would overflow.
    expectTime({1, 2, 9223372036854775808.0}, kNoZone, "01:02:9223372036854775808.00");
    // The smallest positive double: far below half a hundredth, it must round to zero without
    // disturbing the digits.
    expectTime({1, 2, DBL_TRUE_MIN}, kNoZone, "01:02:0.00");
}

TEST(TimeFormatter, WritesNonFiniteSecondsAsPrintfDoes) {
    expectTime({1, 2, kInf}, kNoZone, "01:02:inf");
    expectTime({1, 2, -kInf}, kUtc, "01:02:-infZ");
    expectTime({1, 2, kNaN}, kNoZone, "01:02:nan");
    // The sign bit of a NaN is shown too, although a NaN has no numeric sign.
    expectTime({1, 2, -kNaN}, kNoZone, "01:02:-nan");
}

TEST(DateTimeFormatter, JoinsDateAndTimeWithT) {
    const SDDateTime plain{.negative = 0, .date = {2004, 4, 12}, .time = {13, 20, 0.0}, .timeZone = kNoZone};
    expectFormats(SDDateTimeToString, plain, "2004-04-12T13:20:0.00");
    const SDDateTime full{.negative = 1, .date = {44, 3, 15}, .time = {13, 20, 45.5}, .timeZone = offset(0, 5, 30)};
    expectFormats(SDDateTimeToString, full, "-0044-03-15T13:20:45.50+05:30");
}

// Fields far outside their ranges still give the whole text.
TEST(DateTimeFormatter, WritesHugeFieldsInFull) {
    // Each int32_t field holds its longest value and the seconds are the longest finite double,
    // which makes this the longest dateTime text with finite seconds.
    const SDDateTime wide{
        .negative = 1, .date = {kMin, kMin, kMin}, .time = {kMin, kMin, -DBL_MAX}, .timeZone = offset(1, kMin, kMin)};
    // "%.2f" of -DBL_MAX takes 313 characters: the sign, 309 digits, the point and two decimals.
    // 400 leaves room for the terminator.
    char seconds[400];
    std::snprintf(seconds, sizeof seconds, "%.2f", -DBL_MAX);
    const std::string text = std::string("--2147483648--2147483648--2147483648T-2147483648:-2147483648:") + seconds +
                             "--2147483648:-2147483648";
    // The parts are the sign (1), the date (three fields of 11 and two separators, 35), the "T"
    // (1), the clock (11 + 1 + 11 + 1 + 313 = 337) and the zone (1 + 11 + 1 + 11 = 24), 398 in
    // all.
    ASSERT_EQ(text.size(), 1 + 35 + 1 + 337 + 24u);
    expectFormats(SDDateTimeToString, wide, text);
}

TEST(DurationFormatter, WritesPresentFieldsWithDesignators) {
    // The order is the sign flag, then a presence flag and a value for years, months, days, hours,
    // minutes and seconds.
    SDDuration all{0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6.5};
    expectFormats(SDDurationToString, all, "P1Y2M3DT4H5M6.50S");
    all.negative = 1;
    expectFormats(SDDurationToString, all, "-P1Y2M3DT4H5M6.50S");

    // All presence flags are 0 while the values are 9, so a 9 in the text would mean that a value
    // was written without asking its flag. With no time field there is no "T" either.
    SDDuration none{0, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9.0};
    expectFormats(SDDurationToString, none, "P");
    none.negative = 1;
    expectFormats(SDDurationToString, none, "-P");

    // In these keys 'm' is minutes and 'M' is months. Both are written with the designator "M",
    // and only the "T" before it tells them apart.
    expectFormats(SDDurationToString, duration({{'m', 5}}), "PT5M");
    expectFormats(SDDurationToString, duration({{'H', 4}}), "PT4H");
    // Presence decides, not the value: a present zero is still written.
    expectFormats(SDDurationToString, duration({{'S', 0.0}}), "PT0.00S");
    expectFormats(SDDurationToString, duration({{'D', 3}}), "P3D");
    expectFormats(SDDurationToString, duration({{'D', 3}}, 1), "-P3D");
    // Any nonzero flag counts as set.
    SDDuration oddFlags = duration({{'M', 0}, {'m', 0}});
    oddFlags.monthsPresent = 2;
    oddFlags.minutesPresent = -1;
    expectFormats(SDDurationToString, oddFlags, "P0MT0M");
}

TEST(DurationFormatter, WritesExtremeFields) {
    expectFormats(SDDurationToString, duration({{'Y', kMin}}), "P-2147483648Y");
    // Signs of single fields are kept next to the designators, and non-finite seconds still get
    // their "S".
    expectFormats(SDDurationToString, duration({{'D', -7}, {'S', -kInf}}), "P-7DT-infS");
    SDDuration longest{1, 1, kMin, 1, kMin, 1, kMin, 1, kMin, 1, kMin, 1, -DBL_MAX};
    char seconds[400];
    std::snprintf(seconds, sizeof seconds, "%.2f", -DBL_MAX);
    const std::string text =
        std::string("-P-2147483648Y-2147483648M-2147483648DT-2147483648H-2147483648M") + seconds + "S";
    // "-P" is 2, five fields of 11 digits and sign with a designator are 60, the "T" is 1, and 313
    // characters of seconds with the "S" are 314: 377 in all.
    ASSERT_EQ(text.size(), 377u);
    expectFormats(SDDurationToString, longest, text);
}

// The checked pieces write text and zero byte only when the text is shorter
// than the room, and report the length either way.
TEST(TemporalFormatPieces, WriteOnlyWhenTheTextIsShorterThanTheRoom) {
    char dest[64];
    std::size_t length = 0;
    // A fill that none of the expected texts contains, so an untouched buffer can be told from a
    // written one.
    std::memset(dest, '#', sizeof dest);
    // The text has 11 characters, and these pieces also need a place for the zero byte, so a room
    // of 11 fails and 12 is the smallest that works. The public formatters differ: they accept a
    // capacity of exactly the length.
    EXPECT_EQ(tavsd::internal::formatDecimalText(kMin, dest, 11, &length), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(dest[0], '#');
    EXPECT_EQ(tavsd::internal::formatDecimalText(kMin, dest, 12, &length), SD_OK);
    EXPECT_STREQ(dest, "-2147483648");

    const SDTimeZone zone = offset(1, 5, 0);
    EXPECT_EQ(tavsd::internal::formatTimeZone(zone, dest, 6, &length), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(tavsd::internal::formatTimeZone(zone, dest, 7, &length), SD_OK);
    EXPECT_STREQ(dest, "-05:00");
    // An absent zone has an empty text, which still needs a room of 1 for its zero byte. Writing
    // it also clears the "-05:00" left by the call before.
    EXPECT_EQ(tavsd::internal::formatTimeZone(kNoZone, dest, 1, &length), SD_OK);
    EXPECT_STREQ(dest, "");

    EXPECT_EQ(tavsd::internal::formatCalendarDate({2004, 4, 12}, dest, 10, &length), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(tavsd::internal::formatCalendarDate({2004, 4, 12}, dest, 11, &length), SD_OK);
    EXPECT_STREQ(dest, "2004-04-12");
    // Ten characters, since the seconds are not padded: a room of 10 fails, 11 succeeds.
    EXPECT_EQ(tavsd::internal::formatClockTime({9, 5, 5.5}, dest, 10, &length), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(tavsd::internal::formatClockTime({9, 5, 5.5}, dest, 11, &length), SD_OK);
    EXPECT_STREQ(dest, "09:05:5.50");
}

}  // namespace
