/*
 * Converts text between UTF-8 and UTF-16, names result codes, and reads and writes numbers.
 * Incoming text goes through Utf16Text::decode, which leaves the checking to the host's decoder;
 * decodeUtf8 copies its result out, and toUtf16 turns a refusal into an input error worded by
 * utf8Complaint. On the way back toUtf8 does its own encoding and reports no errors. The result
 * functions share one table, and the integer parsers share one template that reads unsigned
 * magnitudes and leaves signs and limits to them. Reals are read and written independently of the
 * process locale.
 */
#include "text.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "errors.h"
#include "tavsd/tavhost.h"

namespace sdtool {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF and does not look for surrogates, so toUtf8 has to pair or
// replace them first. The lead byte carries the top bits and each following byte six more: 0x20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

struct ResultInfo {
    SDResult code;
    const char* name;
    const char* meaning;
};

// Searched by code rather than indexed by it, so the entries may stand in any order and the codes
// may have gaps.
constexpr ResultInfo kResults[] = {
    {SD_OK, "SD_OK", "success"},
    {SDERR_NOMEMORY, "SDERR_NOMEMORY", "out of memory"},
    {SDERR_BADCHAR, "SDERR_BADCHAR", "the text holds a character or form that the datatype does not allow"},
    {SDERR_NUMBERFORMAT, "SDERR_NUMBERFORMAT", "the number formatter failed"},
    {SDERR_NOTINITIALISED, "SDERR_NOTINITIALISED", "the library is not initialised"},
    {SDERR_NOTFOUND, "SDERR_NOTFOUND", "not found"},
    {SDERR_TABLEFULL, "SDERR_TABLEFULL", "the table is full"},
    {SDERR_BUFFERTOOSMALL, "SDERR_BUFFERTOOSMALL", "the buffer is too small for the text"},
    {SDERR_NOTIMPLEMENTED, "SDERR_NOTIMPLEMENTED", "the datatype has no converter in this direction"},
    {SDERR_REENTERED, "SDERR_REENTERED", "called from inside a provider's entry point; nothing changed"},
};

// Null tells the callers that the code is not in the table; each of them then picks its own
// fallback.
const ResultInfo* findResult(SDResult result) {
    for (const auto& info : kResults) {
        if (info.code == result) return &info;
    }
    return nullptr;
}

}  // namespace

bool Utf16Text::decode(std::string_view utf8, size_t& badOffset) {
    // The host is given only the part before the first zero byte. If that part is malformed, its
    // error lies earlier in the text and is the one reported.
    size_t zero = utf8.find('\0');
    // A text of n bytes needs at most n units and the terminator.
    if (units_.size() < utf8.size() + 1) units_.resize(utf8.size() + 1);
    long units = HostUtf8ToUtf16(utf8.data(), zero == std::string_view::npos ? utf8.size() : zero, units_.data(),
                                 units_.size(), &badOffset);
    if (units < 0 || zero != std::string_view::npos) {
        // The part before the zero decoded well, so the zero itself is the first refused byte.
        // When units is negative, badOffset already holds the host's answer.
        if (units >= 0) badOffset = zero;
        // A refused text leaves an empty, terminated one, so data() and view() do not show a
        // half-decoded or earlier text. The buffer has at least one unit here, since it was sized
        // to the text plus one.
        units_[0] = 0;
        length_ = 0;
        return false;
    }
    length_ = static_cast<size_t>(units);
    return true;
}

bool decodeUtf8(std::string_view utf8, std::u16string& out, size_t& badOffset) {
    Utf16Text text;
    if (!text.decode(utf8, badOffset)) {
        // Clearing keeps a caller that reuses `out` from reading the previous text after a
        // refusal.
        out.clear();
        return false;
    }
    out.assign(text.view());
    return true;
}

std::string utf8Complaint(std::string_view utf8, size_t badOffset) {
    // An offset at or past the end has no byte to show, so it is printed as 0x00; the bounds test
    // also keeps the index valid.
    std::string where = "byte " +
                        hexText(badOffset < utf8.size() ? static_cast<unsigned char>(utf8[badOffset]) : 0, 2) +
                        " at offset " + std::to_string(badOffset);
    if (badOffset < utf8.size() && utf8[badOffset] == 0) return where + " is a zero byte, which would end the text";
    return where + " is not valid UTF-8";
}

std::u16string toUtf16(std::string_view utf8, const char* what) {
    std::u16string out;
    size_t badOffset = 0;
    if (!decodeUtf8(utf8, out, badOffset)) failInput(std::string(what) + ": " + utf8Complaint(utf8, badOffset));
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t unit = utf16[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i skips the second half.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string toUtf8(const SDChar* text, uint32_t length) { return toUtf8(std::u16string_view(text, length)); }

// The pointer must not be null, because the view is built by scanning for the terminator.
std::string toUtf8(const SDChar* zeroTerminated) { return toUtf8(std::u16string_view(zeroTerminated)); }

const char* knownResultName(SDResult result) {
    const ResultInfo* info = findResult(result);
    return info != nullptr ? info->name : nullptr;
}

std::string resultName(SDResult result) {
    if (const ResultInfo* info = findResult(result)) return info->name;
    return "code " + std::to_string(result);
}

std::string resultMeaning(SDResult result) {
    if (const ResultInfo* info = findResult(result)) return info->meaning;
    return "a result code that tavsd does not define (a provider's own)";
}

std::string resultLabel(SDResult result) {
    if (const ResultInfo* info = findResult(result))
        return std::string(info->name) + " (" + std::to_string(result) + ")";
    return resultName(result);
}

namespace {

// The prefix is removed by hand because from_chars does not accept "0x". A bare "0x" is too short
// for the prefix test, is read as decimal, stops at the x and is refused. Overflow, trailing
// characters and empty text are refused too.
template <class T>
std::optional<T> parseInteger(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The sign is taken off before the magnitude is read, so it may precede a hexadecimal prefix:
// "-0x10" gives -16.
std::optional<int64_t> parseSigned(std::string_view text, int64_t min, int64_t max) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
    auto magnitude = parseInteger<uint64_t>(text);
    if (!magnitude) return std::nullopt;
    if (negative) {
        // A negative magnitude may reach 2^63, one more than INT64_MAX. That one value maps
        // straight to INT64_MIN, because casting it to int64_t and negating would overflow.
        if (*magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
        int64_t value =
            *magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(*magnitude);
        if (value < min) return std::nullopt;
        return value;
    }
    if (*magnitude > static_cast<uint64_t>(max)) return std::nullopt;
    return static_cast<int64_t>(*magnitude);
}

std::optional<uint64_t> parseUnsigned(std::string_view text, uint64_t max) {
    // A leading minus is refused outright, so even "-0" is not an unsigned number.
    if (!text.empty() && text[0] == '-') return std::nullopt;
    auto value = parseInteger<uint64_t>(text);
    if (!value || *value > max) return std::nullopt;
    return value;
}

std::optional<double> parseReal(std::string_view text) {
    if (text == "INF" || text == "+INF") return HUGE_VAL;
    if (text == "-INF") return -HUGE_VAL;
    if (text == "NaN") return std::nan("");
    // strtod in the "C" locale, so that a decimal point is always '.'.
    std::string copy(text);
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) return std::nullopt;
    char* end = nullptr;
    double value = strtod_l(copy.c_str(), &end, c);
    // strtod skips leading blanks and stops quietly at the first character it cannot use. Hence
    // the tests for a leading space or tab and for an end at the very last character: "1.5x" is
    // refused.
    bool whole = !copy.empty() && end == copy.c_str() + copy.size() && copy[0] != ' ' && copy[0] != '\t';
    // Freed before the result is judged, so that both returns below release the locale.
    freelocale(c);
    if (!whole) return std::nullopt;
    return value;
}

namespace {

// Kept as a template so that a float is shortened as a float: 0.1f gives "0.1", not the longer
// digits of its double value. NaN and infinities are handled first because to_chars spells them
// differently.
template <class T>
std::string shortestReal(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

}  // namespace

std::string realText(double value) { return shortestReal(value); }

std::string realText(float value) { return shortestReal(value); }

std::string hexText(uint64_t value, int minimumDigits) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)error;
    std::string digits(buffer, end);
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Zeros go between the prefix and the digits, so hexText(10, 2) gives "0x0A". Longer numbers
    // are not cut.
    if (static_cast<int>(digits.size()) < minimumDigits) digits.insert(0, minimumDigits - digits.size(), '0');
    return "0x" + digits;
}

std::string jsonQuoted(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace sdtool
