// Generated valid values survive formatting and parsing back unchanged, and
// their texts survive parsing and formatting back, in the "C" locale and with
// a decimal-comma process locale.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "temporal_checks.h"

namespace {

using temporal_checks::formatted;
using temporal_checks::widen;

class ValidValues {
public:
    // Both bounds are included. Every draw advances the one shared generator, so adding or
    // reordering draws changes all later values.
    int32_t in(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }
    int32_t flag() { return in(0, 1); }
    // Seconds as the double nearest to a two-decimal text, which "%.2f" gives back exactly.
    double seconds(int32_t low, int32_t high) { return static_cast<double>(in(low * 100, high * 100)) / 100; }

    SDTimeZone zone() {
        switch (in(0, 2)) {
            case 0: return SDTimeZone{};
            // A UTC zone keeps sign, hours and minutes at zero, since the text "Z" has no room for
            // them and they could not come back.
            case 1: return SDTimeZone{1, 1, 0, 0, 0};
            default: return SDTimeZone{1, 0, flag(), in(0, 14), in(0, 59)};
        }
    }
    // Any month may get day 31: the round trip needs numbers in range, not a real calendar day.
    SDCalendarDate calendarDate() { return {in(0, 99999), in(1, 12), in(1, 31)}; }
    // The upper bound is drawn in hundredths up to 5900, so seconds end at 59.00.
    SDClockTime clockTime() { return {in(0, 23), in(0, 59), seconds(0, 59)}; }
    SDDate date() { return {flag(), calendarDate(), zone()}; }
    SDTime time() { return {clockTime(), zone()}; }
    SDDateTime dateTime() { return {flag(), calendarDate(), clockTime(), zone()}; }
    // Duration fields may carry their own sign; any mix of them may be present.
    SDDuration duration() {
        constexpr int32_t kWide = 1 << 30;
        // Absent fields stay zero because the text leaves them out, and a value there would be
        // lost in parsing.
        SDDuration d{flag(), flag(), 0, flag(), 0, flag(), 0, flag(), 0, flag(), 0, flag(), 0.0};
        if (d.yearsPresent) d.years = in(-kWide, kWide);
        if (d.monthsPresent) d.months = in(-kWide, kWide);
        if (d.daysPresent) d.days = in(-kWide, kWide);
        if (d.hoursPresent) d.hours = in(-kWide, kWide);
        if (d.minutesPresent) d.minutes = in(-kWide, kWide);
        if (d.secondsPresent) d.seconds = seconds(-100000, 100000);
        return d;
    }

private:
    std::mt19937 random_{1234};
};

template <typename Record>
void expectRoundTrip(temporal_checks::Formatter<Record> format, temporal_checks::Parser<Record> parse,
                     const Record& value, int index) {
    const std::string text = formatted(format, value);
    // A failed ASSERT leaves only this function and the caller's loop goes on, so the trace has to
    // identify the value.
    SCOPED_TRACE(testing::Message() << "value " << index << ", text \"" << text << "\"");
    Record parsed = temporal_checks::garbageRecord<Record>();
    ASSERT_EQ(parse(widen(text).c_str(), &parsed), SD_OK);
    ASSERT_EQ(parsed, value);
    ASSERT_EQ(formatted(format, parsed), text);
}

void expectValidValuesRoundTrip() {
    // A fresh generator with the fixed seed gives both locale tests the same values.
    ValidValues generate;
    for (int i = 0; i < 3000; ++i) {
        expectRoundTrip(SDDateToString, SDDateFromString, generate.date(), i);
        expectRoundTrip(SDTimeToString, SDTimeFromString, generate.time(), i);
        expectRoundTrip(SDDateTimeToString, SDDateTimeFromString, generate.dateTime(), i);
        expectRoundTrip(SDDurationToString, SDDurationFromString, generate.duration(), i);
    }
}

TEST(TemporalRoundTrip, ValidValuesComeBackUnchanged) { expectValidValuesRoundTrip(); }

using DecimalCommaLocale = temporal_checks::DecimalCommaLocale;

// TEST_F builds class names from the fixture's name, so it needs the unqualified alias above.
TEST_F(DecimalCommaLocale, ValidValuesRoundTripUnchanged) { expectValidValuesRoundTrip(); }

}  // namespace
