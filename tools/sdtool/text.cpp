#include "text.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sdtool {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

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

const ResultInfo* findResult(SDResult result) {
    for (const auto& info : kResults) {
        if (info.code == result) return &info;
    }
    return nullptr;
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
        uint32_t code = extra == 0 ? byte : extra == 1 ? (byte & 0x1F) : extra == 2 ? (byte & 0x0F) : (byte & 0x07);
        bool valid = extra >= 0 && i + extra < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (valid && extra > 0 && (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += extra + 1;
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t unit = utf16[i];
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

std::string toUtf8(const SDChar* text, uint32_t length) {
    return toUtf8(std::u16string_view(text, length));
}

std::string toUtf8(const SDChar* zeroTerminated) {
    return toUtf8(std::u16string_view(zeroTerminated));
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
    if (const ResultInfo* info = findResult(result)) return std::string(info->name) + " (" + std::to_string(result) + ")";
    return resultName(result);
}

namespace {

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

std::optional<int64_t> parseSigned(std::string_view text, int64_t min, int64_t max) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
    auto magnitude = parseInteger<uint64_t>(text);
    if (!magnitude) return std::nullopt;
    if (negative) {
        if (*magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
        int64_t value = *magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(*magnitude);
        if (value < min) return std::nullopt;
        return value;
    }
    if (*magnitude > static_cast<uint64_t>(max)) return std::nullopt;
    return static_cast<int64_t>(*magnitude);
}

std::optional<uint64_t> parseUnsigned(std::string_view text, uint64_t max) {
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
    bool whole = !copy.empty() && end == copy.c_str() + copy.size() && copy[0] != ' ' && copy[0] != '\t';
    freelocale(c);
    if (!whole) return std::nullopt;
    return value;
}

namespace {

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

std::string realText(double value) {
    return shortestReal(value);
}

std::string realText(float value) {
    return shortestReal(value);
}

std::string hexText(uint64_t value, int minimumDigits) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)error;
    std::string digits(buffer, end);
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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

std::string tabSafe(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace sdtool
