// The temporal formatters against snprintf with the same format strings in
// the "C" locale, over generated records: ordinary, negative and huge fields
// and every kind of seconds (ties, subnormals, huge, infinite, NaN). Run in
// the "C" locale and again with a decimal-comma process locale.
#include <gtest/gtest.h>

#include <locale.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "datatypes/temporal.h"
#include "temporal_checks.h"

namespace {

using temporal_checks::formatted;

// snprintf under the "C" locale for this thread only, whatever the process
// locale is.
class CLocaleReference {
public:
    CLocaleReference() : cLocale_(newlocale(LC_ALL_MASK, "C", nullptr)) {}
    ~CLocaleReference() { freelocale(cLocale_); }
    // The object owns its locale_t and frees it once; a copy would free it a second time.
    CLocaleReference(const CLocaleReference&) = delete;
    CLocaleReference& operator=(const CLocaleReference&) = delete;

    template <typename... Args>
    std::string print(const char* format, Args... args) const {
        // uselocale swaps the locale of the calling thread and returns the former one, which must
        // be put back before returning: the formatter under test has to run in the locale that the
        // test set up, or the decimal-comma run would check nothing new.
        const locale_t previous = uselocale(cLocale_);
        // The longest piece is a clock time: two fields of up to 11 units, two colons and up to
        // 313 for -DBL_MAX with two decimals make 337 and a terminator, so nothing is cut.
        char text[400];
        std::snprintf(text, sizeof text, format, args...);
        uselocale(previous);
        return text;
    }

    // UTC wins over an offset, and a negative field keeps its own sign after the zone's: negative
    // with hours -5 and minutes 0 gives "--5:00".
    std::string zone(const SDTimeZone& z) const {
        if (!z.present) return "";
        if (z.utc) return "Z";
        return (z.negative ? "-" : "+") + print("%02ld:%02ld", long{z.hours}, long{z.minutes});
    }
    std::string calendarDate(const SDCalendarDate& d) const {
        // The sign counts toward the width: year 5 gives "0005" and year -5 gives "-005".
        return print("%04ld-%02ld-%02ld", long{d.year}, long{d.month}, long{d.day});
    }
    std::string clockTime(const SDClockTime& t) const {
        // Seconds are not padded: 1, 2 and 5.0 give "01:02:5.00".
        return print("%02ld:%02ld:%.2f", long{t.hours}, long{t.minutes}, t.seconds);
    }
    std::string date(const SDDate& d) const {
        return (d.negative ? "-" : "") + calendarDate(d.date) + zone(d.timeZone);
    }
    std::string time(const SDTime& t) const { return clockTime(t.time) + zone(t.timeZone); }
    std::string dateTime(const SDDateTime& d) const {
        return (d.negative ? "-" : "") + calendarDate(d.date) + "T" + clockTime(d.time) + zone(d.timeZone);
    }
    std::string duration(const SDDuration& d) const {
        std::string text = d.negative ? "-P" : "P";
        if (d.yearsPresent) text += print("%ldY", long{d.years});
        if (d.monthsPresent) text += print("%ldM", long{d.months});
        if (d.daysPresent) text += print("%ldD", long{d.days});
        // One "T" precedes the time fields if any of the three is present, which also tells
        // minutes from months, both written "M".
        if (d.hoursPresent || d.minutesPresent || d.secondsPresent) text += "T";
        if (d.hoursPresent) text += print("%ldH", long{d.hours});
        if (d.minutesPresent) text += print("%ldM", long{d.minutes});
        if (d.secondsPresent) text += print("%.2fS", d.seconds);
        return text;
    }

private:
    locale_t cLocale_;
};

// Generated fields and seconds, mixing ordinary values with the awkward ones.
class RecordGenerator {
public:
    // Cases 0 to 3 give small, larger, negative and edge values; the remaining two of six draws
    // take 32 random bits, so the whole int32_t range can come up.
    int32_t field() {
        switch (pick(6)) {
            case 0: return static_cast<int32_t>(pick(60));
            case 1: return static_cast<int32_t>(pick(10000));
            case 2: return -static_cast<int32_t>(pick(1000));
            case 3: {
                constexpr int32_t kEdges[] = {0,
                                              -1,
                                              9,
                                              10,
                                              99,
                                              100,
                                              999,
                                              1000,
                                              9999,
                                              10000,
                                              std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()};
                return kEdges[pick(std::size(kEdges))];
            }
            default: return static_cast<int32_t>(static_cast<uint32_t>(random_()));
        }
    }

    double seconds() {
        switch (pick(8)) {
            case 0: return static_cast<double>(pick(6000)) / 100;
            case 1: return std::uniform_real_distribution<double>(0, 60)(random_);
            // An odd number of eighths ends in .125, .375, .625 or .875, exact in binary, so %.2f
            // must decide a true tie: it goes to the even digit, 0.125 to "0.12" and 0.375 to
            // "0.38".
            case 2: return static_cast<double>(2 * pick(100000) + 1) / 8;  // exact ties at the third decimal
            case 3: return -std::uniform_real_distribution<double>(0, 1e6)(random_);
            case 4:
                return std::ldexp(std::uniform_real_distribution<double>(1, 2)(random_),
                                  static_cast<int>(pick(140)) - 70);
            case 5: {
                // 59.999 rounds to "60.00" with no carry into the minutes. 9223372036854775808 is
                // 2^63 and the next entry the double just below it; 4503599627370495.5 is the
                // largest double that ends in a half.
                constexpr double kEdges[] = {0.0,
                                             -0.0,
                                             0.005,
                                             0.015,
                                             0.025,
                                             59.995,
                                             59.999,
                                             1e22,
                                             1e300,
                                             DBL_MAX,
                                             -DBL_MAX,
                                             DBL_MIN,
                                             DBL_TRUE_MIN,
                                             -DBL_TRUE_MIN,
                                             9223372036854775808.0,
                                             9223372036854774784.0,
                                             4503599627370495.5,
                                             9007199254740993.0,
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::quiet_NaN(),
                                             -std::numeric_limits<double>::quiet_NaN()};
                return kEdges[pick(std::size(kEdges))];
            }
            default: return std::bit_cast<double>(random_());  // any bit pattern at all
        }
    }

    // A third of the draws are 0. Of the rest a quarter are random odd numbers, the | 1 keeping
    // them nonzero, so code that compares a flag with 1 instead of testing for nonzero is caught.
    int32_t flag() { return pick(3) == 0 ? 0 : (pick(4) == 0 ? static_cast<int32_t>(random_()) | 1 : 1); }

    // Braced initialisers are evaluated left to right, so the draws fall to the members in a fixed
    // order and a failing record number can be reproduced.
    SDTimeZone zone() { return SDTimeZone{flag(), pick(3) == 0 ? flag() : 0, flag(), field(), field()}; }
    SDDate date() { return SDDate{flag(), {field(), field(), field()}, zone()}; }
    SDTime time() { return SDTime{{field(), field(), seconds()}, zone()}; }
    SDDateTime dateTime() {
        return SDDateTime{flag(), {field(), field(), field()}, {field(), field(), seconds()}, zone()};
    }
    SDDuration duration() {
        return SDDuration{flag(), flag(),  field(), flag(),  field(), flag(),   field(),
                          flag(), field(), flag(),  field(), flag(),  seconds()};
    }

private:
    uint64_t pick(uint64_t count) { return random_() % count; }
    // The fixed seed makes both locale runs compare the same records.
    std::mt19937_64 random_{20040412};
};

constexpr int kRecords = 5000;

void expectAgreesWithSnprintf() {
    const CLocaleReference reference;
    RecordGenerator generate;
    for (int i = 0; i < kRecords; ++i) {
        const SDDate date = generate.date();
        ASSERT_EQ(formatted(SDDateToString, date), reference.date(date)) << "record " << i;
        const SDTime time = generate.time();
        ASSERT_EQ(formatted(SDTimeToString, time), reference.time(time)) << "record " << i;
        const SDDateTime dateTime = generate.dateTime();
        ASSERT_EQ(formatted(SDDateTimeToString, dateTime), reference.dateTime(dateTime)) << "record " << i;
        const SDDuration duration = generate.duration();
        ASSERT_EQ(formatted(SDDurationToString, duration), reference.duration(duration)) << "record " << i;
    }
}

// The seconds writer alone, over many more values than the records give it.
void expectSecondsAgreeWithSnprintf() {
    const CLocaleReference reference;
    RecordGenerator generate;
    for (int i = 0; i < 200000; ++i) {
        const double seconds = generate.seconds();
        char text[tavsd::internal::kSecondsTextMax + 1];
        // The text is taken by its length from the returned end, not by a terminator; the hexfloat
        // message below shows the exact value, which decimal output would round.
        const char* end = tavsd::internal::writeSeconds(seconds, text);
        ASSERT_EQ(std::string(text, static_cast<std::size_t>(end - text)), reference.print("%.2f", seconds))
            << std::hexfloat << seconds;
    }
}

TEST(FormatterDifferential, AgreesWithSnprintfInTheCLocale) {
    // A null locale asks without changing anything; if the process were not in "C" here, this run
    // would not be the one its name promises.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    expectAgreesWithSnprintf();
    expectSecondsAgreeWithSnprintf();
}

using DecimalCommaLocale = temporal_checks::DecimalCommaLocale;

// The reference switches to "C" inside print, so its point stays while the formatters run under a
// decimal comma; one that asked the locale for its point would differ here.
TEST_F(DecimalCommaLocale, FormattersStillWriteTheCLocaleText) {
    expectAgreesWithSnprintf();
    expectSecondsAgreeWithSnprintf();
}

}  // namespace
