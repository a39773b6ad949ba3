/*
 * Tells where a text that a conversion accepted departs from XML Schema's reading. lenientNote()
 * goes by the kind of value: integers are measured against their width, booleans and hex digits
 * are tested in place, and real and temporal texts go to a validator from kLexicalForms. The
 * validators move one Scan cursor from front to back, each piece starting where the last one
 * stopped. formattedNote() puts the formatter's text through the same validators, for temporal
 * kinds only. A null result means there is nothing to remark.
 */
#include "notes.h"

#include <cstdint>

#include "strict_notes.h"

namespace sdtool {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A small cursor over the text for the XML Schema lexical forms.
struct Scan {
    std::string_view text;
    size_t pos = 0;

    bool atEnd() const { return pos == text.size(); }
    bool take(char c) {
        if (pos < text.size() && text[pos] == c) return ++pos, true;
        return false;
    }
    // Exactly `count` digits, their value in `value`.
    bool digits(size_t count, uint32_t& value) {
        // On failure pos stays after the digits already read, so callers give up instead of trying
        // another form from there.
        value = 0;
        for (size_t i = 0; i < count; ++i) {
            if (pos >= text.size() || !isDigit(text[pos])) return false;
            value = value * 10 + static_cast<uint32_t>(text[pos++] - '0');
        }
        return true;
    }
    // One or more digits; false when there is none.
    bool someDigits() {
        size_t start = pos;
        while (pos < text.size() && isDigit(text[pos])) ++pos;
        return pos > start;
    }
};

// -?YYYY-MM-DD: a year of four digits or more (no leading zero beyond four).
bool calendarDate(Scan& s) {
    s.take('-');
    size_t start = s.pos;
    if (!s.someDigits()) return false;
    size_t yearDigits = s.pos - start;
    // "0999" and "12024" pass, "02024" does not.
    if (yearDigits < 4 || (yearDigits > 4 && s.text[start] == '0')) return false;
    uint32_t month = 0, day = 0;
    // The day is held to 1 to 31 whatever the month is, so "2023-02-31" passes this test of form.
    return s.take('-') && s.digits(2, month) && month >= 1 && month <= 12 && s.take('-') && s.digits(2, day) &&
           day >= 1 && day <= 31;
}

// hh:mm:ss(.s+)?, with 24:00:00 as the end of a day.
bool clockTime(Scan& s) {
    uint32_t hours = 0, minutes = 0, seconds = 0;
    if (!s.digits(2, hours) || !s.take(':') || !s.digits(2, minutes) || !s.take(':') || !s.digits(2, seconds))
        return false;
    bool fraction = false, fractionZero = true;
    if (s.take('.')) {
        size_t start = s.pos;
        if (!s.someDigits()) return false;
        fraction = true;
        for (size_t i = start; i < s.pos; ++i) fractionZero = fractionZero && s.text[i] == '0';
    }
    // "24:00:00.00" passes and "24:00:00.01" does not.
    if (hours == 24) return minutes == 0 && seconds == 0 && (!fraction || fractionZero);
    return hours <= 23 && minutes <= 59 && seconds <= 59;
}

// Empty, Z, or (+|-)hh:mm within 14:00.
bool timeZone(Scan& s) {
    // The zone is the last piece of each form, so this function also makes sure that nothing
    // follows it.
    if (s.atEnd()) return true;
    if (s.take('Z')) return s.atEnd();
    if (!s.take('+') && !s.take('-')) return false;
    uint32_t hours = 0, minutes = 0;
    if (!s.digits(2, hours) || !s.take(':') || !s.digits(2, minutes) || !s.atEnd()) return false;
    return minutes <= 59 && (hours < 14 || (hours == 14 && minutes == 0));
}

bool validDate(std::string_view text) {
    Scan s{text};
    return calendarDate(s) && timeZone(s);
}

bool validTime(std::string_view text) {
    Scan s{text};
    return clockTime(s) && timeZone(s);
}

bool validDateTime(std::string_view text) {
    Scan s{text};
    return calendarDate(s) && s.take('T') && clockTime(s) && timeZone(s);
}

// -?P(nY)?(nM)?(nD)?(T(nH)?(nM)?(n(.n)?S)?)? with at least one field, and
// one after a T.
bool validDuration(std::string_view text) {
    Scan s{text};
    s.take('-');
    if (!s.take('P')) return false;
    bool any = false;
    auto field = [&](char designator, bool allowFraction) {
        // Digits with the wrong designator are given back, so the next call can try them: in "P5D"
        // the 'Y' and 'M' calls both rewind before 'D' takes the 5. The order of the calls fixes
        // the order of the fields, and "P1D2Y" fails because "2Y" is left over.
        size_t start = s.pos;
        if (!s.someDigits()) return false;
        if (allowFraction && s.take('.') && !s.someDigits()) return (s.pos = start), false;
        if (s.take(designator)) return any = true;
        s.pos = start;
        return false;
    };
    field('Y', false);
    field('M', false);
    field('D', false);
    if (s.take('T')) {
        bool timeField = field('H', false);
        // field() stands on the left so that it always runs; the other way round, "PT1H30M" would
        // skip the minutes once the hours were found.
        timeField = field('M', false) || timeField;
        timeField = field('S', true) || timeField;
        if (!timeField) return false;
    }
    return any && s.atEnd();
}

// (+|-)?(digits(.digits?)?|.digits)([eE](+|-)?digits)?|(+|-)?INF|NaN
bool validReal(std::string_view text) {
    if (text == "INF" || text == "-INF" || text == "+INF" || text == "NaN") return true;
    Scan s{text};
    if (!s.take('+')) s.take('-');
    bool whole = s.someDigits();
    bool fraction = false;
    if (s.take('.')) fraction = s.someDigits();
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
    if (!whole && !fraction) return false;
    if (s.take('e') || s.take('E')) {
        if (!s.take('+')) s.take('-');
        if (!s.someDigits()) return false;
    }
    return s.atEnd();
}

struct IntegerRange {
    ValueKind kind;
    unsigned bits;
    bool isSigned;
};

constexpr IntegerRange kIntegers[] = {
    {ValueKind::Int32, 32, true},   {ValueKind::Int16, 16, true},   {ValueKind::Int8, 8, true},
    {ValueKind::UInt32, 32, false}, {ValueKind::UInt16, 16, false}, {ValueKind::UInt8, 8, false},
    {ValueKind::UInt64, 64, false},
};

// The text holds only digits after an optional '-' (the parser accepted
// it): does its value lie outside the width?
// The kinds whose texts are judged against their xs: lexical form; the
// temporal ones are also judged in the formatters' own text.
struct LexicalForm {
    ValueKind kind;
    bool (*valid)(std::string_view text);
    const char* note;
    bool temporal;
};

constexpr LexicalForm kLexicalForms[] = {
    {ValueKind::Float, validReal, "not a valid xs:float form", false},
    {ValueKind::Double, validReal, "not a valid xs:double form", false},
    {ValueKind::Date, validDate, "not a valid xs:date form", true},
    {ValueKind::Time, validTime, "not a valid xs:time form", true},
    {ValueKind::DateTime, validDateTime, "not a valid xs:dateTime form", true},
    {ValueKind::Duration, validDuration, "not a valid xs:duration form", true},
};

const LexicalForm* lexicalForm(ValueKind kind) {
    for (const LexicalForm& form : kLexicalForms) {
        if (form.kind == kind) return &form;
    }
    return nullptr;
}

const char* integerNote(const IntegerRange& range, std::string_view text) {
    if (text.empty()) return "empty text";
    bool negative = text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return "no digits";
    // Beyond 64 bits the text is out of every range.
    uint64_t magnitude = 0;
    bool beyond = false;
    for (char c : text) {
        auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, because an unsigned overflow would wrap silently and could
        // look like a small value.
        if (magnitude > (UINT64_MAX - digit) / 10) {
            beyond = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // For 8 signed bits the limit is 127, or 128 after a minus sign, so "-128" gets no note and
    // "200" does. The 64-bit case stands apart because shifting a 64-bit value by 64 is undefined.
    uint64_t limit = range.isSigned     ? (uint64_t{1} << (range.bits - 1)) - (negative ? 0 : 1)
                     : range.bits == 64 ? UINT64_MAX
                                        : (uint64_t{1} << range.bits) - 1;
    if (!beyond && magnitude <= limit) return nullptr;
    switch (range.bits) {
        case 8: return "wrapped at 8 bits";
        case 16: return "wrapped at 16 bits";
        case 32: return "wrapped at 32 bits";
        default: return "wrapped at 64 bits";
    }
}

}  // namespace

const char* lenientNote(ValueKind kind, std::string_view text, SDResult result) {
    // A failed conversion is no lenient reading, so it gets no note.
    if (result != SD_OK) return nullptr;
    for (const IntegerRange& range : kIntegers) {
        if (range.kind == kind) return integerNote(range, text);
    }
    switch (kind) {
        case ValueKind::Boolean:
            if (text.empty()) return "empty text, read as true";
            if (text == "0") return "\"0\" is false in XML Schema, but only \"false\" reads as false";
            if (text != "true" && text != "false" && text != "1") return "not a valid xs:boolean form, read as true";
            return nullptr;
        case ValueKind::HexBinary: {
            if (text.empty()) return "empty text";
            if (text.size() > 8) return "more than 8 digits: only the last 8 are kept";
            if (text.size() % 2 != 0) return "an odd number of digits is not a valid xs:hexBinary form";
            return nullptr;
        }
        default:
            if (const LexicalForm* form = lexicalForm(kind)) {
                if (text.empty()) return "empty text";
                if (!form->valid(text)) return form->note;
                // Reached only by a text whose form is valid.
                return valueSpaceNote(kind, text);
            }
            return nullptr;
    }
}

const char* formattedNote(ValueKind kind, std::string_view utf8) {
    const LexicalForm* form = lexicalForm(kind);
    if (form == nullptr || !form->temporal) return nullptr;
    return form->valid(utf8) ? nullptr : form->note;
}

const char* formattedNote(ValueKind kind, const SDChar* text, size_t length) {
    const LexicalForm* form = lexicalForm(kind);
    if (form == nullptr || !form->temporal) return nullptr;
    // The temporal formatters write ASCII only; a unit beyond it is no form.
    char narrow[512];
    // "\x01" fits none of the forms, so the other overload answers with the note for this kind.
    if (length > sizeof narrow) return formattedNote(kind, std::string_view("\x01"));
    // Units beyond ASCII are replaced, not cut: U+0130 cut to its low byte would pass for the
    // digit '0'.
    for (size_t i = 0; i < length; ++i) narrow[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\x01';
    return formattedNote(kind, std::string_view(narrow, length));
}

}  // namespace sdtool
