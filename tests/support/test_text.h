// Test texts between 8-bit and UTF-16 form, and the form a trace shows:
// header only, for every suite.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace support {

// Each byte becomes the unit of the same value ("\xFF" is U+00FF).
inline std::u16string widen(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
    return text;
}

// ASCII units as they are, every other unit as '?': for results that are
// ASCII when right.
inline std::string narrow(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) bytes += unit < 0x80 ? static_cast<char>(unit) : '?';
    return bytes;
}
inline std::string narrow(const SDChar* text, size_t length) { return narrow(std::u16string_view(text, length)); }

// The text in quotes as a failure message shows it: printable ASCII as it
// is, every other unit (and the quote and backslash) as \uXXXX, so that
// the row that broke can be told from its neighbours.
inline std::string quoted(std::u16string_view text) {
    std::string shown = "\"";
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\') {
            shown += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
            shown += escape;
        }
    }
    return shown + "\"";
}

}  // namespace support
