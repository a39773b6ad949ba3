// Conversions between the UTF-16 text of the host interface and the UTF-8
// names of the file system. Both directions are strict: a lone surrogate or
// an ill-formed UTF-8 sequence makes the conversion fail, so that a name is
// never silently changed on its way to or from the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tavsd/sdtypes.h"

namespace tavhost {

// One code point of well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF) from at most `length` bytes: the bytes taken, or 0
// when the bytes there are ill-formed.
size_t decodeUtf8(const unsigned char* bytes, size_t length, uint32_t& point);

// UTF-16 text (zero-terminated) to UTF-8; false on a lone surrogate or when
// memory runs out.
bool utf16ToUtf8(const SDChar* text, std::string& out);

// One code point (at most U+10FFFF, no surrogate) as UTF-16 at `out`: the
// units written, 1 or 2. UTF-8 to UTF-16 in full is the exported
// HostUtf8ToUtf16.
inline size_t encodeUtf16(uint32_t point, SDChar* out) {
    if (point < 0x10000) {
        out[0] = static_cast<SDChar>(point);
        return 1;
    }
    out[0] = static_cast<SDChar>(0xD800 + ((point - 0x10000) >> 10));
    out[1] = static_cast<SDChar>(0xDC00 + ((point - 0x10000) & 0x3FF));
    return 2;
}

}  // namespace tavhost
