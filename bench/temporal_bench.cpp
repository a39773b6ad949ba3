// dateTime and duration rows. Parsing: tavsd on the UTF-16 texts beside
// libxml2 (8-bit) and Xerces-C's XMLDateTime (UTF-16), which allocate and
// validate, and for dateTime Abseil's ParseTime (8-bit). Text: tavsd beside
// snprintf, {fmt}'s format_to and (dateTime) Abseil's SNPrintF with the same
// formats, each text widened into a UTF-16 buffer as tavsd's is.
#include <absl/strings/str_format.h>
#include <absl/time/time.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <xercesc/util/XMLDateTime.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "corpus.h"
#include "harness.h"
#include "peers.h"
#include "tavsd/tavsd.h"

namespace bench {
namespace {

// The dateTime parse rows read this corpus directly and dateTimeValues derives its records from
// it, so both kinds of row rest on one set of texts.
const corpus::TextCorpus& dateTimeTexts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::dateTime>(state);
}
const corpus::TextCorpus& durationTexts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::duration>(state);
}

// What tavsd reads from each text of a corpus.
template <typename Record>
std::vector<Record> oursRead(const corpus::TextCorpus& texts, SDResult (*parse)(const SDChar*, Record*)) {
    // Sizing the vector up front value-initialises every record, so parse fills zeroed structs in
    // place and read[i] always belongs to text i. The agreement checks depend on that shared
    // index.
    std::vector<Record> read(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) parse(texts.wide(i), &read[i]);
    return read;
}

const std::vector<SDDateTime>& dateTimeValues(const benchmark::State& state) {
    // The lambda builds the vector by value while the function hands out a reference, so perSize
    // has to own the result. Callers index this inside per-text loops and keep no copy of their
    // own.
    return perSize(state, [&] { return oursRead(dateTimeTexts(state), SDDateTimeFromString); });
}
const std::vector<SDDuration>& durationValues(const benchmark::State& state) {
    return perSize(state, [&] { return oursRead(durationTexts(state), SDDurationFromString); });
}

// Shortest text of a double, with at least two integer digits (seconds).
std::string secondsText(double seconds) {
    // Fixed notation matters because the XML Schema forms of seconds have no exponent. to_chars
    // writes no terminating null, so the string is built from the pointer range it returns.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed).ptr;
    std::string text(digits, end);
    // A dateTime needs two integer digits: 5.25 becomes "05.25", while 12.0 stays "12". In a
    // duration the extra zero does not change the value, so durationText can share this function.
    if (seconds < 10) text = "0" + text;
    return text;
}

// ---- What the peers read, against tavsd's records ---------------------------

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of its year.
    year -= month <= 2;
    // Division in C++ truncates toward zero; subtracting 399 first makes it round down for
    // negative years. Year -1 gives era -1, which keeps yearOfEra within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the shifted year is 1969, so era is 4, yearOfEra 369, dayOfYear 306 and
    // dayOfEra 135080; 584388 + 135080 - 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil, with the same March-based years and 400-year eras. utcFields needs
// it to turn a day count back into a date after an offset has moved the instant.
void civilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
    days += 719468;
    // Rounds down for days before 0000-03-01, as daysFromCivil does for years, so dayOfEra stays
    // within 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. Without these corrections the last day of a
    // leap year would be counted into the following year.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of daysFromCivil. For dayOfYear 306 it gives index 10, which the
    // next lines turn into day 1 of month 1.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // Gives January and February back the year that the March-based count took from them. It reads
    // the civil month, so it has to follow the assignment of month.
    year = yearOfEra + era * 400 + (month <= 2);
}

// tavsd's dateTime moved to UTC when it has an offset, as Xerces-C keeps it:
// year, month, day, hour, minute, whole seconds.
std::vector<int64_t> utcFields(const SDDateTime& value) {
    // Xerces-C keeps the sign of a negative year in the year.
    const int64_t signedYear = value.negative ? -int64_t{value.date.year} : value.date.year;
    // Date and time become one count of minutes so that an offset can carry across midnight, a
    // month end or a year end. Seconds stay out of it, since offsets are whole minutes.
    int64_t minutes =
        daysFromCivil(signedYear, value.date.month, value.date.day) * 1440 + value.time.hours * 60 + value.time.minutes;
    const SDTimeZone& zone = value.timeZone;
    // A positive offset means local time is ahead of UTC, so it is subtracted:
    // 2024-01-01T01:30+02:00 becomes 2023-12-31 23:30. With "Z" or no timezone the fields stay as
    // read.
    if (zone.present && !zone.utc) minutes -= (zone.negative ? -1 : 1) * (zone.hours * 60 + zone.minutes);
    int64_t year, month, day;
    // Rounds down so that the minute of the day is never negative. Minute -1 gives day -1 and
    // ofDay 1439, which is 23:59 on 1969-12-31.
    const int64_t days = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    civilFromDays(days, year, month, day);
    const int64_t ofDay = minutes - days * 1440;
    // The order must match the list of getters in xercesAgrees, and the Abseil check indexes the
    // same positions. The cast drops the fraction of the seconds, which that check compares
    // separately.
    return {year, month, day, ofDay / 60, ofDay % 60, static_cast<int64_t>(value.time.seconds)};
}

// tavsd's dateTime as a text libxml2 reads: the record's own fields.
std::string dateTimeText(const SDDateTime& value) {
    char text[96];
    // The sign comes from the flag and the year is written as a magnitude padded to at least four
    // digits, so year 33 before the era reads "-0033".
    std::snprintf(text, sizeof text, "%s%04d-%02d-%02dT%02d:%02d:%s", value.negative ? "-" : "", value.date.year,
                  value.date.month, value.date.day, value.time.hours, value.time.minutes,
                  secondsText(value.time.seconds).c_str());
    std::string result = text;
    const SDTimeZone& zone = value.timeZone;
    // A record without a timezone gets no suffix at all, because a dateTime without one is a
    // different value from the same fields in UTC.
    if (zone.present && zone.utc) result += "Z";
    if (zone.present && !zone.utc) {
        // result already holds its own copy of the date and time, so the buffer can be used again.
        // The sign comes from the flag because an offset such as -00:30 has no negative hour to
        // carry it.
        std::snprintf(text, sizeof text, "%c%02d:%02d", zone.negative ? '-' : '+', zone.hours, zone.minutes);
        result += text;
    }
    return result;
}

// tavsd's duration with every field written out.
std::string durationText(const SDDuration& value) {
    char text[128];
    // Absent fields are written as zeros, so P1Y becomes P1Y0M0DT0H0M00S. The text differs from
    // the corpus but denotes the same duration, which is why libxml2Agrees compares values and not
    // characters.
    std::snprintf(text, sizeof text, "%sP%dY%dM%dDT%dH%dM%sS", value.negative ? "-" : "", value.years, value.months,
                  value.days, value.hours, value.minutes, secondsText(value.seconds).c_str());
    return text;
}

// libxml2 agrees when its value of the corpus text equals its value of the
// text made from tavsd's record.
template <typename OursText>
bool libxml2Agrees(benchmark::State& state, const corpus::TextCorpus& texts, xmlSchemaValType kind, OursText oursText) {
    // The type is looked up once and serves both sides of every comparison. The first text that
    // differs ends the check with false, and the caller then returns before timing anything.
    const xmlSchemaTypePtr type = libxml2Type(kind);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!libxml2ReadsSame(type, texts.narrow(i), oursText(i))) {
            return checked(state, false,
                           std::string("reads ") + texts.narrow(i) + " otherwise than tavsd (" + oursText(i) + ")");
        }
    }
    return true;
}

// Compares Xerces-C's parsed fields with those oursFields(i) supplies. One class holds both
// dateTimes and durations, so the flag selects which parse method reads the text.
template <typename Fields>
bool xercesAgrees(benchmark::State& state, const corpus::TextCorpus& texts, bool duration, Fields oursFields) {
    // Xerces-C has to be initialised before its classes are used. The timed loops of the Xerces-C
    // rows make no such call themselves and depend on this check running first.
    useXerces();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        xercesc::XMLDateTime value(texts.wide(i));
        // The parse methods report an invalid text by throwing. Here that becomes a failed check;
        // the timed loops have no handler, so they rely on every text having passed through this
        // one.
        try {
            if (duration) {
                value.parseDuration();
            } else {
                value.parseDateTime();
            }
        } catch (const xercesc::XMLException&) {
            return checked(state, false, std::string("rejects ") + texts.narrow(i));
        }
        // Whole seconds are compared, without their fraction. Both oursFields lambdas must return
        // six values in this same order.
        const std::vector<int64_t> theirs = {value.getYear(), value.getMonth(),  value.getDay(),
                                             value.getHour(), value.getMinute(), value.getSecond()};
        if (theirs != oursFields(i))
            return checked(state, false, std::string("reads ") + texts.narrow(i) + " otherwise than tavsd");
    }
    return true;
}

// A writer peer over every record: first checked to write tavsd's text,
// character for character, then timed.
template <typename Record, typename Write>
void writeEach(benchmark::State& state, const std::vector<Record>& values,
               SDResult (*ours)(const Record*, SDStringRef*), Write write) {
    for (const Record& value : values) {
        SDChar oursText[128];
        // The length goes in as the buffer's capacity and is read back below as the length of the
        // text written.
        SDStringRef out{128, oursText};
        ours(&value, &out);
        SDChar theirs[128];
        const uint32_t length = write(value, theirs);
        // The lengths are compared first, so the views are built over the same count of characters
        // and do not reach into the unwritten part of either buffer.
        if (!checked(
                state,
                length == out.length && std::u16string_view(oursText, length) == std::u16string_view(theirs, length),
                "writes another text")) {
            return;
        }
    }
    passes(state, values.size(), [&](std::size_t i) {
        SDChar buffer[128];
        // The timing covers formatting and widening together. Both the returned length and the
        // buffer are kept alive, or the optimiser could drop the stores.
        benchmark::DoNotOptimize(write(values[i], buffer));
        benchmark::DoNotOptimize(buffer);
    });
}

// {fmt} in both of its forms: the format compiled into the call (FMT_COMPILE,
// its fastest) and read at run time (the form most code writes); the same
// format strings for both.
constexpr char kFmtDateTimeWithOffset[] = "{}{:04}-{:02}-{:02}T{:02}:{:02}:{:.2f}{}{:02}:{:02}";
// The last placeholder takes "Z" or an empty string. These formats are named arrays with static
// storage because fmtTo takes them as template arguments, which a string literal cannot be.
constexpr char kFmtDateTime[] = "{}{:04}-{:02}-{:02}T{:02}:{:02}:{:.2f}{}";
constexpr char kFmtDurationField[] = "{}{}";
constexpr char kFmtDurationSeconds[] = "{:.2f}S";

// Returns the position after the last character, from which callers work out the length. format_to
// gets no bound and adds no terminating null, so the caller's buffer must hold the whole text.
template <bool kCompiled, const char* kForm, typename... Args>
char* fmtTo(char* out, const Args&... args) {
    if constexpr (kCompiled) {
        return fmt::format_to(out, FMT_COMPILE(kForm), args...);
    } else {
        return fmt::format_to(out, fmt::runtime(kForm), args...);
    }
}

template <bool kCompiled>
void addFmtDateTimePeer(const char* name) {
    add("dateTime text", name, [](benchmark::State& state) {
        const auto write = [](const SDDateTime& v, SDChar* out) {
            char area[64];
            const SDTimeZone& zone = v.timeZone;
            char* end;
            if (zone.present && !zone.utc) {
                end = fmtTo<kCompiled, kFmtDateTimeWithOffset>(area, v.negative ? "-" : "", v.date.year, v.date.month,
                                                               v.date.day, v.time.hours, v.time.minutes, v.time.seconds,
                                                               zone.negative ? '-' : '+', zone.hours, zone.minutes);
            } else {
                end = fmtTo<kCompiled, kFmtDateTime>(area, v.negative ? "-" : "", v.date.year, v.date.month, v.date.day,
                                                     v.time.hours, v.time.minutes, v.time.seconds,
                                                     zone.present ? "Z" : "");
            }
            const auto length = static_cast<uint32_t>(end - area);
            // Every character written is ASCII, so one byte becomes one UTF-16 unit. Going through
            // unsigned char keeps the widening free of sign extension.
            for (uint32_t k = 0; k < length; ++k) out[k] = static_cast<unsigned char>(area[k]);
            return length;
        };
        writeEach(state, dateTimeValues(state), SDDateTimeToString, write);
    });
}

template <bool kCompiled>
void addFmtDurationPeer(const char* name) {
    add("duration text", name, [](benchmark::State& state) {
        const auto write = [](const SDDuration& v, SDChar* out) {
            char area[128];
            char* end = area;
            if (v.negative) *end++ = '-';
            *end++ = 'P';
            // The presence flag decides, not the number, so a field given as zero is still written
            // and an absent one is skipped. Each call moves end past what it wrote.
            const auto field = [&](int32_t present, int32_t number, char designator) {
                if (present) end = fmtTo<kCompiled, kFmtDurationField>(end, number, designator);
            };
            field(v.yearsPresent, v.years, 'Y');
            field(v.monthsPresent, v.months, 'M');
            field(v.daysPresent, v.days, 'D');
            // The "T" may stand only before a time field: P1D has none, PT5M needs it. It also
            // tells minutes from months, which share the designator "M".
            if (v.hoursPresent || v.minutesPresent || v.secondsPresent) *end++ = 'T';
            field(v.hoursPresent, v.hours, 'H');
            field(v.minutesPresent, v.minutes, 'M');
            if (v.secondsPresent) end = fmtTo<kCompiled, kFmtDurationSeconds>(end, v.seconds);
            const auto length = static_cast<uint32_t>(end - area);
            for (uint32_t k = 0; k < length; ++k) out[k] = static_cast<unsigned char>(area[k]);
            return length;
        };
        writeEach(state, durationValues(state), SDDurationToString, write);
    });
}

void registerDateTime() {
    add("dateTime parse", "ours",
        [](benchmark::State& state) { parseEach<SDDateTime, SDDateTimeFromString>(state, dateTimeTexts(state)); });
    addNarrow("dateTime parse", "libxml2", [](benchmark::State& state) {
        const auto& texts = dateTimeTexts(state);
        // The check runs inside the benchmark body but before passes, so a disagreement leaves the
        // row without timings for work that is not comparable.
        if (!libxml2Agrees(state, texts, XML_SCHEMAS_DATETIME,
                           [&](std::size_t i) { return dateTimeText(dateTimeValues(state)[i]); })) {
            return;
        }
        const xmlSchemaTypePtr type = libxml2Type(XML_SCHEMAS_DATETIME);
        passes(state, texts.size(), [&](std::size_t i) {
            // Each text starts from a null pointer and frees the value libxml2 allocated, so the
            // row includes the cost of that allocation and its release.
            xmlSchemaValPtr value = nullptr;
            benchmark::DoNotOptimize(
                xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(texts.narrow(i)), &value, nullptr));
            xmlSchemaFreeValue(value);
        });
    });
    add("dateTime parse", "xerces", [](benchmark::State& state) {
        const auto& texts = dateTimeTexts(state);
        if (!xercesAgrees(state, texts, false, [&](std::size_t i) { return utcFields(dateTimeValues(state)[i]); }))
            return;
        passes(state, texts.size(), [&](std::size_t i) {
            // A new object per text puts construction and destruction into the timing along with
            // the parse.
            xercesc::XMLDateTime value(texts.wide(i));
            value.parseDateTime();
            benchmark::DoNotOptimize(value.getSecond());
        });
    });

    // ParseTime with RFC3339_full reads the dateTimes that carry a timezone
    // ("Z" or an offset) and years of any number of digits; it rejects the
    // others (no timezone). It is checked on the texts it accepts, against
    // tavsd's instant, and timed on every text, its rejections included;
    // the table gives the share it accepts.
    addNarrow("dateTime parse", "absl::ParseTime", [](benchmark::State& state) {
        const auto& texts = dateTimeTexts(state);
        std::size_t accepted = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            absl::Time time;
            if (!absl::ParseTime(absl::RFC3339_full, absl::string_view(texts.narrow(i), texts.length(i)), &time,
                                 nullptr))
                continue;
            ++accepted;
            const SDDateTime& ours = dateTimeValues(state)[i];
            // Every text that gets this far carries a timezone, so utcFields yields a UTC instant
            // that can be compared with Abseil's absolute time.
            const std::vector<int64_t> fields = utcFields(ours);
            const int64_t seconds =
                daysFromCivil(fields[0], fields[1], fields[2]) * 86400 + fields[3] * 3600 + fields[4] * 60 + fields[5];
            // ToUnixSeconds rounds toward the past, so the remainder is never negative, even
            // before 1970. That matches the floor used for tavsd's fraction below.
            const int64_t theirSeconds = absl::ToUnixSeconds(time);
            const int64_t theirNanos = absl::ToInt64Nanoseconds(time - absl::FromUnixSeconds(theirSeconds));
            const double ourNanos = (ours.time.seconds - std::floor(ours.time.seconds)) * 1e9;
            // The fraction of a double is inexact: 12.34 less 12 is slightly under 0.34. A
            // tolerance below 2 nanoseconds absorbs that while whole seconds must match exactly.
            if (!checked(state, seconds == theirSeconds && std::fabs(ourNanos - static_cast<double>(theirNanos)) < 2,
                         "reads " + std::string(texts.narrowView(i)) + " otherwise than tavsd")) {
                return;
            }
        }
        char label[48];
        // The share is rounded to a whole percent: 150 accepted of 200 gives "accepts 75%".
        std::snprintf(label, sizeof label, "accepts %.0f%%",
                      100.0 * static_cast<double>(accepted) / static_cast<double>(texts.size()));
        state.SetLabel(label);
        passes(state, texts.size(), [&](std::size_t i) {
            absl::Time time;
            benchmark::DoNotOptimize(absl::ParseTime(
                absl::RFC3339_full, absl::string_view(texts.narrow(i), texts.length(i)), &time, nullptr));
            benchmark::DoNotOptimize(time);
        });
    });

    add("dateTime text", "ours",
        [](benchmark::State& state) { formatEach<64, SDDateTimeToString>(state, dateTimeValues(state)); });
    add("dateTime text", "snprintf", [](benchmark::State& state) {
        const auto& values = dateTimeValues(state);
        // One snprintf call per text, with the formats of the date, the time
        // of day and the offset in one format string.
        const auto write = [](const SDDateTime& v, SDChar* out) {
            char area[64];
            const SDTimeZone& zone = v.timeZone;
            int length;
            if (zone.present && !zone.utc) {
                // "%ld" reads a long from the variable arguments, so each integer is converted
                // explicitly; the braces make the compiler refuse a narrowing conversion.
                length = std::snprintf(area, sizeof area, "%s%04ld-%02ld-%02ldT%02ld:%02ld:%.2f%c%02ld:%02ld",
                                       v.negative ? "-" : "", long{v.date.year}, long{v.date.month}, long{v.date.day},
                                       long{v.time.hours}, long{v.time.minutes}, v.time.seconds,
                                       zone.negative ? '-' : '+', long{zone.hours}, long{zone.minutes});
            } else {
                length =
                    std::snprintf(area, sizeof area, "%s%04ld-%02ld-%02ldT%02ld:%02ld:%.2f%s", v.negative ? "-" : "",
                                  long{v.date.year}, long{v.date.month}, long{v.date.day}, long{v.time.hours},
                                  long{v.time.minutes}, v.time.seconds, zone.present ? "Z" : "");
            }
            for (int k = 0; k < length; ++k) out[k] = static_cast<unsigned char>(area[k]);
            return static_cast<uint32_t>(length);
        };
        writeEach(state, values, SDDateTimeToString, write);
    });
    add("dateTime text", "absl::SNPrintF", [](benchmark::State& state) {
        const auto write = [](const SDDateTime& v, SDChar* out) {
            char area[64];
            const SDTimeZone& zone = v.timeZone;
            int length;
            if (zone.present && !zone.utc) {
                length =
                    absl::SNPrintF(area, sizeof area, "%s%04d-%02d-%02dT%02d:%02d:%.2f%c%02d:%02d",
                                   v.negative ? "-" : "", v.date.year, v.date.month, v.date.day, v.time.hours,
                                   v.time.minutes, v.time.seconds, zone.negative ? '-' : '+', zone.hours, zone.minutes);
            } else {
                length = absl::SNPrintF(area, sizeof area, "%s%04d-%02d-%02dT%02d:%02d:%.2f%s", v.negative ? "-" : "",
                                        v.date.year, v.date.month, v.date.day, v.time.hours, v.time.minutes,
                                        v.time.seconds, zone.present ? "Z" : "");
            }
            for (int k = 0; k < length; ++k) out[k] = static_cast<unsigned char>(area[k]);
            return static_cast<uint32_t>(length);
        };
        writeEach(state, dateTimeValues(state), SDDateTimeToString, write);
    });
    addFmtDateTimePeer<true>("fmt::format_to FMT_COMPILE");
    addFmtDateTimePeer<false>("fmt::format_to");
}

void registerDuration() {
    add("duration parse", "ours",
        [](benchmark::State& state) { parseEach<SDDuration, SDDurationFromString>(state, durationTexts(state)); });
    addNarrow("duration parse", "libxml2", [](benchmark::State& state) {
        const auto& texts = durationTexts(state);
        if (!libxml2Agrees(state, texts, XML_SCHEMAS_DURATION,
                           [&](std::size_t i) { return durationText(durationValues(state)[i]); })) {
            return;
        }
        const xmlSchemaTypePtr type = libxml2Type(XML_SCHEMAS_DURATION);
        passes(state, texts.size(), [&](std::size_t i) {
            xmlSchemaValPtr value = nullptr;
            benchmark::DoNotOptimize(
                xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(texts.narrow(i)), &value, nullptr));
            xmlSchemaFreeValue(value);
        });
    });
    add("duration parse", "xerces", [](benchmark::State& state) {
        const auto& texts = durationTexts(state);
        // Xerces-C keeps the fields as written, negated for a negative duration.
        const auto ours = [&](std::size_t i) {
            // The record keeps one sign for the whole duration, so it is multiplied into every
            // field: -P1Y2M becomes -1, -2 and four zeros. Seconds are truncated before the sign
            // is applied, so 5.7 in a negative duration gives -5.
            const SDDuration& v = durationValues(state)[i];
            const int64_t sign = v.negative ? -1 : 1;
            return std::vector<int64_t>{sign * v.years, sign * v.months,  sign * v.days,
                                        sign * v.hours, sign * v.minutes, sign * static_cast<int64_t>(v.seconds)};
        };
        if (!xercesAgrees(state, texts, true, ours)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            xercesc::XMLDateTime value(texts.wide(i));
            value.parseDuration();
            benchmark::DoNotOptimize(value.getSecond());
        });
    });

    add("duration text", "ours",
        [](benchmark::State& state) { formatEach<64, SDDurationToString>(state, durationValues(state)); });
    add("duration text", "snprintf", [](benchmark::State& state) {
        const auto& values = durationValues(state);
        // "%ld" for each integer field present, "%.2f" for the seconds.
        const auto write = [](const SDDuration& v, SDChar* out) {
            char area[128];
            // Serves as both the text's length and the next write position. For -P1Y the two
            // leading characters bring it to 2, and the field call adds 2 more.
            int length = 0;
            if (v.negative) area[length++] = '-';
            area[length++] = 'P';
            const auto field = [&](int32_t present, int32_t number, char designator) {
                if (!present) return;
                // The bound shrinks with the space already used. snprintf's terminating null is
                // not counted in length, so the next piece overwrites it.
                length += std::snprintf(area + length, sizeof area - length, "%ld%c", long{number}, designator);
            };
            field(v.yearsPresent, v.years, 'Y');
            field(v.monthsPresent, v.months, 'M');
            field(v.daysPresent, v.days, 'D');
            if (v.hoursPresent || v.minutesPresent || v.secondsPresent) area[length++] = 'T';
            field(v.hoursPresent, v.hours, 'H');
            field(v.minutesPresent, v.minutes, 'M');
            if (v.secondsPresent) length += std::snprintf(area + length, sizeof area - length, "%.2fS", v.seconds);
            for (int k = 0; k < length; ++k) out[k] = static_cast<unsigned char>(area[k]);
            return static_cast<uint32_t>(length);
        };
        writeEach(state, values, SDDurationToString, write);
    });
    addFmtDurationPeer<true>("fmt::format_to FMT_COMPILE");
    addFmtDurationPeer<false>("fmt::format_to");
}

}  // namespace

// The entry point for both groups of rows, and the one function here outside the unnamed
// namespace.
void registerTemporalBenchmarks() {
    registerDateTime();
    registerDuration();
}

}  // namespace bench
