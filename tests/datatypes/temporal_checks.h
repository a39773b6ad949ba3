// Helpers shared by the temporal tests: record equality and printing, texts
// in buffers of their exact size (so that AddressSanitizer sees a read past
// the terminator), and the parse and format checks that the tables call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "tavsd/tavsd.h"
#include "test_text.h"

// ---- Records: exact equality (seconds bit for bit) and readable output -------

inline bool sameSeconds(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

inline bool operator==(const SDTimeZone& a, const SDTimeZone& b) {
    return a.present == b.present && a.utc == b.utc && a.negative == b.negative && a.hours == b.hours &&
           a.minutes == b.minutes;
}
inline bool operator==(const SDCalendarDate& a, const SDCalendarDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}
inline bool operator==(const SDClockTime& a, const SDClockTime& b) {
    return a.hours == b.hours && a.minutes == b.minutes && sameSeconds(a.seconds, b.seconds);
}
inline bool operator==(const SDDate& a, const SDDate& b) {
    return a.negative == b.negative && a.date == b.date && a.timeZone == b.timeZone;
}
inline bool operator==(const SDTime& a, const SDTime& b) { return a.time == b.time && a.timeZone == b.timeZone; }
inline bool operator==(const SDDateTime& a, const SDDateTime& b) {
    return a.negative == b.negative && a.date == b.date && a.time == b.time && a.timeZone == b.timeZone;
}
inline bool operator==(const SDDuration& a, const SDDuration& b) {
    return a.negative == b.negative && a.yearsPresent == b.yearsPresent && a.years == b.years &&
           a.monthsPresent == b.monthsPresent && a.months == b.months && a.daysPresent == b.daysPresent &&
           a.days == b.days && a.hoursPresent == b.hoursPresent && a.hours == b.hours &&
           a.minutesPresent == b.minutesPresent && a.minutes == b.minutes && a.secondsPresent == b.secondsPresent &&
           sameSeconds(a.seconds, b.seconds);
}

inline void PrintTo(const SDTimeZone& z, std::ostream* os) {
    *os << "zone{present " << z.present << ", utc " << z.utc << ", negative " << z.negative << ", " << z.hours << ":"
        << z.minutes << "}";
}
inline void PrintTo(const SDCalendarDate& d, std::ostream* os) {
    *os << "date{" << d.year << ", " << d.month << ", " << d.day << "}";
}
inline void PrintTo(const SDClockTime& t, std::ostream* os) {
    *os << "clock{" << t.hours << ", " << t.minutes << ", " << std::setprecision(17) << t.seconds << "}";
}
inline void PrintTo(const SDDate& d, std::ostream* os) {
    *os << "SDDate{negative " << d.negative << ", ";
    PrintTo(d.date, os);
    *os << ", ";
    PrintTo(d.timeZone, os);
    *os << "}";
}
inline void PrintTo(const SDTime& t, std::ostream* os) {
    *os << "SDTime{";
    PrintTo(t.time, os);
    *os << ", ";
    PrintTo(t.timeZone, os);
    *os << "}";
}
inline void PrintTo(const SDDateTime& d, std::ostream* os) {
    *os << "SDDateTime{negative " << d.negative << ", ";
    PrintTo(d.date, os);
    *os << ", ";
    PrintTo(d.time, os);
    *os << ", ";
    PrintTo(d.timeZone, os);
    *os << "}";
}
inline void PrintTo(const SDDuration& d, std::ostream* os) {
    *os << "SDDuration{negative " << d.negative << ", Y " << d.yearsPresent << "/" << d.years << ", M "
        << d.monthsPresent << "/" << d.months << ", D " << d.daysPresent << "/" << d.days << ", H " << d.hoursPresent
        << "/" << d.hours << ", M " << d.minutesPresent << "/" << d.minutes << ", S " << d.secondsPresent << "/"
        << std::setprecision(17) << d.seconds << "}";
}

namespace temporal_checks {

using support::narrow;
using support::widen;

// A duration record from (designator, number) pairs, each field also
// present: 'M' is months and 'm' minutes.
inline SDDuration duration(std::initializer_list<std::pair<char, double>> fields, int32_t negative = 0) {
    SDDuration d{};
    d.negative = negative;
    for (auto [designator, value] : fields) {
        const auto number = static_cast<int32_t>(value);
        switch (designator) {
            case 'Y': d.yearsPresent = 1, d.years = number; break;
            case 'M': d.monthsPresent = 1, d.months = number; break;
            case 'D': d.daysPresent = 1, d.days = number; break;
            case 'H': d.hoursPresent = 1, d.hours = number; break;
            case 'm': d.minutesPresent = 1, d.minutes = number; break;
            case 'S': d.secondsPresent = 1, d.seconds = value; break;
            default: ADD_FAILURE() << "no designator " << designator;
        }
    }
    return d;
}

// A zero-terminated copy in a heap block of exactly its size.
inline std::unique_ptr<SDChar[]> exactText(std::u16string_view text) {
    auto copy = std::make_unique<SDChar[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), copy.get());
    copy[text.size()] = 0;
    return copy;
}

// A record full of a pattern, so that a parser that fails to clear a field
// shows it.
template <typename Record>
Record garbageRecord() {
    Record record;
    std::memset(&record, 0xA5, sizeof record);
    return record;
}

template <typename Record>
using Parser = SDResult (*)(const SDChar*, Record*);

// The parser returns `code` and leaves exactly `expected` in the record; the
// caller's text is unchanged.
template <typename Record>
void expectParseResult(Parser<Record> parse, std::u16string_view text, SDResult code, const Record& expected) {
    SCOPED_TRACE("text " + support::quoted(text));
    auto input = exactText(text);
    Record record = garbageRecord<Record>();
    EXPECT_EQ(parse(input.get(), &record), code);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(std::u16string_view(input.get()), text);
}

template <typename Record>
void expectParses(Parser<Record> parse, std::u16string_view text, const Record& expected) {
    expectParseResult(parse, text, SD_OK, expected);
}

template <typename Record>
void expectRejects(Parser<Record> parse, std::u16string_view text, SDResult code, const Record& partial) {
    expectParseResult(parse, text, code, partial);
}

constexpr SDChar kGuard = 0xBEEF;

template <typename Record>
using Formatter = SDResult (*)(const Record*, SDStringRef*);

// The formatter writes exactly `text`, with no terminator, into a buffer of
// capacity L (its length); with capacity L - 1 it reports L and leaves the
// buffer untouched.
template <typename Record>
void expectFormats(Formatter<Record> format, const Record& value, std::string_view text) {
    SCOPED_TRACE(testing::Message() << "expected \"" << text << "\"");
    const auto length = static_cast<uint32_t>(text.size());
    std::array<SDChar, 512> buffer;
    buffer.fill(kGuard);
    SDStringRef out{length, buffer.data()};
    ASSERT_EQ(format(&value, &out), SD_OK);
    EXPECT_EQ(out.text, buffer.data());
    ASSERT_EQ(out.length, length);
    EXPECT_EQ(narrow(buffer.data(), length), text);
    for (std::size_t i = length; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << "unit " << i;

    if (length == 0) return;
    buffer.fill(kGuard);
    out = SDStringRef{length - 1, buffer.data()};
    EXPECT_EQ(format(&value, &out), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(out.length, length);
    for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << "unit " << i;
}

// The formatter's whole text, whatever its length.
template <typename Record>
std::string formatted(Formatter<Record> format, const Record& value) {
    std::array<SDChar, 512> buffer;
    SDStringRef out{static_cast<uint32_t>(buffer.size()), buffer.data()};
    if (format(&value, &out) != SD_OK) return "<failed>";
    return narrow(buffer.data(), out.length);
}

// Runs a test with the process locale set to one that writes a decimal comma,
// and skips it where that locale is not installed.
class DecimalCommaLocale : public testing::Test {
protected:
    void SetUp() override {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", 1.5);
        ASSERT_STREQ(text, "1,50") << "the process locale should write a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace temporal_checks
