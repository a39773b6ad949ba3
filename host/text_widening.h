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
void widenWithTerminator(const char* text, size_t count, SDChar* to);

// The two readings, for the tests that hold one against the other:
// overlapping fixed-size blocks (any processor), and masked stores (only
// where processorLevel() is at least ProcessorLevel::avx512).
void widenWithTerminator_plain(const char* text, size_t count, SDChar* to);
void widenWithTerminator_avx512(const char* text, size_t count, SDChar* to);

}  // namespace tavhost
