// 8-bit text (digits, signs, points: ASCII) widened to UTF-16 units, written
// exactly: the units of the text and its terminator, and nothing past them,
// since the destination is often the caller's own buffer.
#pragma once

#include <cstddef>

#include "tavsd/sdtypes.h"

namespace tavhost {

// The most characters a widening takes, and the bytes it may read from
// text whatever the count: text must have this many readable bytes.
constexpr size_t kWidenedTextLimit = 31;
constexpr size_t kWidenedSourceRoom = 32;

// Writes count characters of text (count <= kWidenedTextLimit) and a zero
// unit: count + 1 units at to. Chooses the fastest way the processor offers.
void WidenWithTerminator(const char* text, size_t count, SDChar* to);

// The two ways, for the tests that hold one against the other: overlapping
// fixed-size blocks (any x86-64 or other processor), and masked stores
// (only where MaskedWideningAvailable()).
void WidenByBlocks(const char* text, size_t count, SDChar* to);
bool MaskedWideningAvailable();
void WidenMasked(const char* text, size_t count, SDChar* to);

}  // namespace tavhost
