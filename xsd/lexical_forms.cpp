/*
 * Checks UTF-16 text against the lexical forms of XML Schema types, and reads decimals into
 * trimmed parts that can be compared exactly. lexicallyValid picks the check and passes the text
 * to helpers that share no state. The timezone helper also shortens the view it gets, so the rest
 * of a date is checked without it. Integers go through the decimal reader. White space must be
 * normalised beforehand, since a stray space fails checks such as those for names and numbers.
 */
#include "lexical_forms.h"

namespace tavsd::xsd {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Reads one code point at i (a lone surrogate reads as itself).
uint32_t codePointAt(std::u16string_view text, size_t& i) {
    uint32_t c = text[i++];
    // A pair joins the low ten bits of each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. The bound on i is tested before the second unit is read.
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i]) - 0xDC00);
        ++i;
    }
    return c;
}

bool nameOf(std::u16string_view text, bool allowColon, bool startRule) {
    if (text.empty()) return false;
    size_t i = 0;
    bool first = true;
    while (i < text.size()) {
        uint32_t c = codePointAt(text, i);
        if (c == ':' && !allowColon) return false;
        // Groups as (first && startRule) ? ... : ..., so an Nmtoken may begin with a digit while a
        // Name may not. Lone surrogates are in neither table and fail here.
        if (first && startRule ? !isNameStartChar(c) : !isNameChar(c)) return false;
        first = false;
    }
    return true;
}

bool digitsExactly(std::u16string_view text, size_t count) {
    if (text.size() != count) return false;
    for (char16_t c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// Checks nothing itself: callers run digitsExactly first, so both units exist and are digits.
uint32_t twoDigits(std::u16string_view text) { return uint32_t(text[0] - u'0') * 10 + uint32_t(text[1] - u'0'); }

// An optional timezone at the end: Z, or (+|-)hh:mm with hh <= 14 and
// mm <= 59 (14:00 at most). Removes it from text; false when one is there
// but malformed (what is not one is left for the caller's check).
bool stripTimeZone(std::u16string_view& text) {
    if (!text.empty() && text.back() == u'Z') {
        text.remove_suffix(1);
        return true;
    }
    // 2024-05:00 has its sign six units from the end and its colon three, which leaves 2024. Plain
    // 2024-05 has no colon there and stays whole.
    if (text.size() >= 6 && (text[text.size() - 6] == u'+' || text[text.size() - 6] == u'-') &&
        text[text.size() - 3] == u':') {
        std::u16string_view zone = text.substr(text.size() - 5);
        if (!digitsExactly(zone.substr(0, 2), 2) || !digitsExactly(zone.substr(3), 2)) return false;
        uint32_t hours = twoDigits(zone);
        uint32_t minutes = twoDigits(zone.substr(3));
        if (hours > 14 || minutes > 59 || (hours == 14 && minutes != 0)) return false;
        text.remove_suffix(6);
    }
    return true;
}

// -?YYYY+ with no leading zero past four digits, not 0000.
bool year(std::u16string_view text) {
    if (!text.empty() && text[0] == u'-') text.remove_prefix(1);
    if (text.size() < 4) return false;
    for (char16_t c : text) {
        if (!isDigit(c)) return false;
    }
    if (text.size() > 4 && text[0] == u'0') return false;
    return text != u"0000";
}

bool month(std::u16string_view text) {
    if (!digitsExactly(text, 2)) return false;
    uint32_t m = twoDigits(text);
    return m >= 1 && m <= 12;
}

// No year is known, so --02-29 passes and --02-30 fails. month must succeed before the table is
// read, as it keeps the index within 0 to 11.
bool monthDay(std::u16string_view monthText, std::u16string_view dayText) {
    static constexpr uint32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!month(monthText) || !digitsExactly(dayText, 2)) return false;
    uint32_t d = twoDigits(dayText);
    return d >= 1 && d <= kDays[twoDigits(monthText) - 1];
}

bool base64(std::u16string_view text) {
    // Groups of four characters of the alphabet (spaces allowed between
    // characters), the last group with at most two '=' whose preceding
    // character is restricted as the padding demands.
    auto value = [](char16_t c) -> int {
        if (c >= u'A' && c <= u'Z') return c - u'A';
        if (c >= u'a' && c <= u'z') return c - u'a' + 26;
        if (isDigit(c)) return c - u'0' + 52;
        if (c == u'+') return 62;
        if (c == u'/') return 63;
        return -1;
    };
    char16_t group[4];
    size_t filled = 0;
    bool ended = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u' ') continue;
        if (ended) return false;
        if (c != u'=' && value(c) < 0) return false;
        group[filled++] = c;
        if (filled == 4) {
            filled = 0;
            if (group[0] == u'=' || group[1] == u'=') return false;
            // Bits left over by the padding must be zero. In QQ== the second Q is 16 and 16 & 0xF
            // is 0; QR== fails because R is 17. With a single '=' the third character has two
            // spare bits, hence 0x3.
            if (group[2] == u'=') {
                if (group[3] != u'=' || (value(group[1]) & 0xF) != 0) return false;
                ended = true;
            } else if (group[3] == u'=') {
                if ((value(group[2]) & 0x3) != 0) return false;
                ended = true;
            }
        }
    }
    return filled == 0;
}

bool language(std::u16string_view text) {
    // [a-zA-Z]{1,8}(-[a-zA-Z0-9]{1,8})*
    size_t part = 0;
    bool firstPart = true;
    // i runs one past the end so that the last part is measured too. Empty text, a doubled '-' and
    // a trailing '-' all show up as a part of length 0.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'-') {
            if (part == 0 || part > 8) return false;
            part = 0;
            firstPart = false;
            continue;
        }
        char16_t c = text[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && !(isDigit(c) && !firstPart)) return false;
        ++part;
    }
    return true;
}

bool integer(std::u16string_view text, Sign sign) {
    DecimalValue value;
    // readDecimal accepts 5. with nothing after the point, so the point is looked for separately.
    if (!readDecimal(text, value) || text.find(u'.') != std::u16string_view::npos) return false;
    // Without a fraction, an empty integer part means zero, whose sign is already cleared: -0
    // passes NonPositive and NonNegative, but not Negative.
    bool zero = value.integer.empty();
    switch (sign) {
        case Sign::Any: return true;
        case Sign::NonPositive: return zero || value.negative;
        case Sign::Negative: return !zero && value.negative;
        case Sign::NonNegative: return zero || !value.negative;
        case Sign::Positive: return !zero && !value.negative;
    }
    return false;
}

}  // namespace

bool isNameStartChar(uint32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(uint32_t c) {
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Accepts only if sign, digits, point and digits reach the end of the text with a digit on at
// least one side of the point. The parts are views, so text must outlive value. After a false
// return, value.negative may already be set.
bool readDecimal(std::u16string_view text, DecimalValue& value) {
    value = {};
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) value.negative = text[i++] == u'-';
    size_t integerStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    std::u16string_view integerPart = text.substr(integerStart, i - integerStart);
    std::u16string_view fractionPart;
    if (i < text.size() && text[i] == u'.') {
        size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fractionPart = text.substr(fractionStart, i - fractionStart);
    }
    if (i != text.size() || (integerPart.empty() && fractionPart.empty())) return false;
    while (!integerPart.empty() && integerPart.front() == u'0') integerPart.remove_prefix(1);
    while (!fractionPart.empty() && fractionPart.back() == u'0') fractionPart.remove_suffix(1);
    value.integer = integerPart;
    value.fraction = fractionPart;
    // Zero loses its sign so that -0.0 and 0 compare equal.
    if (integerPart.empty() && fractionPart.empty()) value.negative = false;
    return true;
}

// Relies on the trimming in readDecimal: without leading zeros the longer integer part is the
// larger. Fractions compare as text whatever their lengths: 0.5 is above 0.45 by its first digit,
// and 0.4 is below 0.45 as its prefix.
int compareDecimal(const DecimalValue& a, const DecimalValue& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = 0;
    if (a.integer.size() != b.integer.size()) {
        magnitude = a.integer.size() < b.integer.size() ? -1 : 1;
    } else if (int c = a.integer.compare(b.integer); c != 0) {
        magnitude = c < 0 ? -1 : 1;
    } else if (int f = a.fraction.compare(b.fraction); f != 0) {
        magnitude = f < 0 ? -1 : 1;
    }
    return a.negative ? -magnitude : magnitude;
}

size_t totalDigits(const DecimalValue& value) {
    size_t digits = value.integer.size() + value.fraction.size();
    return digits == 0 ? 1 : digits;
}

size_t codePointCount(std::u16string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        codePointAt(text, i);
        ++count;
    }
    return count;
}

// Expects text that has passed lexicallyValid. Four base64 characters give three octets, less one
// for each '=': QQ== gives 4 / 4 * 3 - 2 = 1.
size_t binaryOctets(ValueKind, Lexical lexical, std::u16string_view text) {
    if (lexical != Lexical::Base64) return text.size() / 2;
    size_t characters = 0;
    size_t padding = 0;
    for (char16_t c : text) {
        if (c == u' ') continue;
        if (c == u'=') ++padding;
        ++characters;
    }
    return characters / 4 * 3 - padding;
}

bool lexicallyValid(Lexical lexical, Sign sign, std::u16string_view text) {
    switch (lexical) {
        case Lexical::Any:
        case Lexical::Library: return true;
        case Lexical::Token:
            // Collapsed already; nothing further to check.
            return true;
        case Lexical::Name: return nameOf(text, true, true);
        case Lexical::NCName: return nameOf(text, false, true);
        case Lexical::Nmtoken: return nameOf(text, true, false);
        case Lexical::Language: return language(text);
        case Lexical::QName: {
            size_t colon = text.find(u':');
            if (colon == std::u16string_view::npos) return nameOf(text, false, true);
            // A second colon lands in the local part, where it is refused; an empty prefix or
            // local part fails in nameOf.
            return nameOf(text.substr(0, colon), false, true) && nameOf(text.substr(colon + 1), false, true);
        }
        case Lexical::Decimal: {
            DecimalValue value;
            return readDecimal(text, value);
        }
        case Lexical::Integer: return integer(text, sign);
        case Lexical::Boolean: return text == u"true" || text == u"false" || text == u"1" || text == u"0";
        case Lexical::Base64: return base64(text);
        case Lexical::HexBinary: {
            if (text.size() % 2 != 0) return false;
            for (char16_t c : text) {
                if (!isDigit(c) && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) return false;
            }
            return true;
        }
        case Lexical::GYearMonth: {
            if (!stripTimeZone(text)) return false;
            // The last dash is the one before the month, since the year may have a sign: -2024-05
            // gives -2024 and 05. A timezone such as -05:00 must be gone by now, or its dash would
            // be found.
            size_t dash = text.rfind(u'-');
            if (dash == std::u16string_view::npos || dash == 0) return false;
            return year(text.substr(0, dash)) && month(text.substr(dash + 1));
        }
        case Lexical::GYear: return stripTimeZone(text) && year(text);
        case Lexical::GMonthDay:
            // Order matters: the timezone is removed before the size is taken, and the size test
            // makes text[4] valid to read.
            return stripTimeZone(text) && text.size() == 7 && text.substr(0, 2) == u"--" && text[4] == u'-' &&
                   monthDay(text.substr(2, 2), text.substr(5, 2));
        case Lexical::GDay: {
            if (!stripTimeZone(text) || text.size() != 5 || text.substr(0, 3) != u"---") return false;
            if (!digitsExactly(text.substr(3), 2)) return false;
            uint32_t d = twoDigits(text.substr(3));
            return d >= 1 && d <= 31;
        }
        case Lexical::GMonth:
            return stripTimeZone(text) && text.size() == 4 && text.substr(0, 2) == u"--" && month(text.substr(2));
    }
    return false;
}

std::u16string_view normaliseWhiteSpace(WhiteSpace rule, std::u16string_view text, char16_t* buffer, size_t capacity,
                                        bool* overflow) {
    *overflow = false;
    if (rule == WhiteSpace::Preserve) return text;
    bool changes = false;
    // Looks for anything the rule would change, so that text already in normal form is returned
    // uncopied and needs no buffer.
    for (size_t i = 0; i < text.size() && !changes; ++i) {
        char16_t c = text[i];
        if (c == u'\t' || c == u'\n' || c == u'\r') changes = true;
        if (rule == WhiteSpace::Collapse && c == u' ' && (i == 0 || i + 1 == text.size() || text[i + 1] == u' ')) {
            changes = true;
        }
    }
    if (!changes) return text;
    // Tests the input length, so text that would fit only after collapsing is still refused. In
    // return the loop below needs no bounds check, as it never writes more units than it has read.
    if (text.size() > capacity) {
        *overflow = true;
        return {};
    }
    size_t length = 0;
    bool pendingSpace = false;
    for (char16_t c : text) {
        bool space = isXmlSpace(c);
        if (rule == WhiteSpace::Replace) {
            buffer[length++] = space ? u' ' : c;
            continue;
        }
        if (space) {
            // A run of spaces is held back as one and written only before the next other
            // character. Leading runs find length at 0 and are dropped; trailing ones are never
            // written.
            pendingSpace = length > 0;
            continue;
        }
        if (pendingSpace) buffer[length++] = u' ';
        pendingSpace = false;
        buffer[length++] = c;
    }
    return {buffer, length};
}

}  // namespace tavsd::xsd
