/*
 * Turns UTF-16 into UTF-8 in a whole string at a time, and UTF-8 into code points one at a time,
 * leaving the loop to the caller. Neither direction substitutes a character for bad input: the
 * caller learns of it from false or 0. The two share no state.
 */
#include "text_encoding.h"

#include <cstdint>
#include <new>

namespace tavhost {

// On false, out keeps whatever was converted before the failure, not its old content.
bool utf16ToUtf8(const SDChar* text, std::string& out) {
    try {
        out.clear();
        for (size_t i = 0; text[i] != 0; ++i) {
            uint32_t unit = text[i];
            uint32_t point = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A high surrogate at the very end reads the terminator here, which is below
                // 0xDC00 and so refused.
                uint32_t low = text[i + 1];
                if (low < 0xDC00 || low > 0xDFFF) return false;
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return false;
            }
            if (point < 0x80) {
                out.push_back(static_cast<char>(point));
            } else if (point < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (point >> 6)));
                out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
            } else if (point < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (point >> 12)));
                out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (point >> 18)));
                out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The first byte is read before length is checked, so length must be at least 1; point may be
// overwritten even when 0 is returned.
size_t decodeUtf8(const unsigned char* bytes, size_t length, uint32_t& point) {
    unsigned char lead = bytes[0];
    size_t size;
    uint32_t minimum;
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, minimum = 0x80, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, minimum = 0x800, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, minimum = 0x10000, point = lead & 0x07;
    } else {
        return 0;
    }
    if (size > length) return 0;
    for (size_t i = 1; i < size; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        point = (point << 6) | (bytes[i] & 0x3F);
    }
    // Refuses what the lead byte alone cannot: E0 80 80 (0, below 0x800), ED A0 80 (0xD800), F4 90
    // 80 80 (0x110000).
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return size;
}

}  // namespace tavhost
