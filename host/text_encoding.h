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
size_t DecodeUtf8(const unsigned char* bytes, size_t length, uint32_t& point);

// Units before the terminator.
size_t Utf16Length(const SDChar* text);

// UTF-16 text (zero-terminated) to UTF-8; false on a lone surrogate or when
// memory runs out.
bool Utf16ToUtf8(const SDChar* text, std::string& out);

// UTF-8 bytes to UTF-16 in `buffer` with a terminator, at most `room` units
// in all. Returns the units written before the terminator, or -1 when the
// bytes are not well-formed UTF-8 or do not fit; the buffer then holds an
// empty text (when room > 0).
long Utf8ToUtf16(const char* bytes, size_t length, SDChar* buffer, size_t room);

}  // namespace tavhost
