#include "strict_notes.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace sdtool {

namespace {

// One note per month and length, so that the note says which day is the
// last: February's depends on the year.
constexpr const char* kNoSuchDay[13] = {
    nullptr,
    nullptr,  // January has 31 days: every day the form allows exists
    "no such day: February has 28 days in that year",
    nullptr,
    "no such day: April has 30 days",
    nullptr,
    "no such day: June has 30 days",
    nullptr,
    nullptr,
    "no such day: September has 30 days",
    nullptr,
    "no such day: November has 30 days",
    nullptr,
};
constexpr const char* kNoSuchLeapDay = "no such day: February has 29 days in that year";
constexpr uint32_t kDaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Leap years by the proleptic Gregorian rule on the year's signed value
// (-0004 is one, -0001 is not), so only the year modulo 400 matters: years
// of any length need no wide arithmetic.
bool isLeapYear(bool negative, uint32_t yearModulo400) {
    uint32_t y = negative ? (400 - yearModulo400) % 400 : yearModulo400;
    return y % 4 == 0 && (y % 100 != 0 || y == 0);
}

// -?YYYY...-MM-DD at the start of a date or dateTime of valid form.
const char* calendarNote(std::string_view text) {
    size_t pos = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) ++pos;
    uint32_t yearModulo400 = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        yearModulo400 = (yearModulo400 * 10 + static_cast<uint32_t>(text[pos++] - '0')) % 400;
    if (pos + 6 > text.size()) return nullptr;
    auto two = [&](size_t at) { return static_cast<uint32_t>((text[at] - '0') * 10 + (text[at + 1] - '0')); };
    uint32_t month = two(pos + 1);
    uint32_t day = two(pos + 4);
    if (month < 1 || month > 12) return nullptr;
    bool leapDay = month == 2 && isLeapYear(negative, yearModulo400);
    uint32_t last = leapDay ? 29 : kDaysInMonth[month];
    if (day <= last) return nullptr;
    return leapDay ? kNoSuchLeapDay : kNoSuchDay[month];
}

// A finite text whose magnitude is beyond the type's largest value; the
// library reads it as an infinity. from_chars also calls an underflow out of
// range, which the library reads as 0 or a subnormal, as XML Schema does:
// only a text whose value is at least 1 overflows.
template <class Real>
bool overflows(std::string_view text) {
    if (text.find("INF") != std::string_view::npos || text == "NaN") return false;
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    Real value{};
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc::result_out_of_range)
        return false;
    // The decimal exponent of the first significant digit decides: an
    // underflow has a negative one.
    int64_t exponent = 0;
    bool seenPoint = false, significant = false;
    size_t i = 0;
    for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
        char c = digits[i];
        if (c == '.') {
            seenPoint = true;
        } else if (significant) {
            if (!seenPoint) ++exponent;
        } else if (c != '0') {
            significant = true;
            if (seenPoint) --exponent;
        } else if (seenPoint) {
            --exponent;
        }
    }
    if (!significant) return false;
    if (i < digits.size()) {
        std::string_view written = digits.substr(i + 1);
        bool negativeExponent = !written.empty() && written[0] == '-';
        if (!written.empty() && (written[0] == '+' || written[0] == '-')) written.remove_prefix(1);
        int64_t magnitude = 0;
        // An exponent beyond any text's digit count is past either end by
        // its sign alone.
        if (std::from_chars(written.data(), written.data() + written.size(), magnitude).ec != std::errc{} ||
            magnitude > (int64_t{1} << 40))
            return !negativeExponent;
        exponent += negativeExponent ? -magnitude : magnitude;
    }
    return exponent >= 0;
}

}  // namespace

const char* valueSpaceNote(ValueKind kind, std::string_view text) {
    switch (kind) {
        case ValueKind::Date:
        case ValueKind::DateTime: return calendarNote(text);
        case ValueKind::Float:
            return overflows<float>(text) ? "beyond the range of xs:float: read as an infinity" : nullptr;
        case ValueKind::Double:
            return overflows<double>(text) ? "beyond the range of xs:double: read as an infinity" : nullptr;
        default: return nullptr;
    }
}

}  // namespace sdtool
