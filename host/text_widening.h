// 8-bit text (digits, signs, points: ASCII) widened to UTF-16 units, written
// exactly: the units of the text and its terminator, and nothing past them,
// since the destination is often the caller's own buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "processor_level.h"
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

// Writes the count characters held in the bytes of a word (the first in the
// lowest byte, zero bytes after the last; 1 <= count <= 8) and a zero unit:
// count + 1 units at to. The word never goes through memory, so no store
// has to be read back before the text is written.
inline void storeWordText(uint64_t characters, size_t count, SDChar* to);

// Its readings: overlapping stores of two units (any processor), and one
// masked store (only where processorLevel() is at least ProcessorLevel::avx512).
void storeWordText_plain(uint64_t characters, size_t count, SDChar* to);
void storeWordText_avx512(uint64_t characters, size_t count, SDChar* to);

// Inline, as a text this short costs less to store than a call.
inline void storeWordText(uint64_t characters, size_t count, SDChar* to) {
    const uint8_t levels = levelsInForce();
    if ((levels & detail::levelBit(ProcessorLevel::avx512)) != 0) {
        storeWordText_avx512(characters, count, to);
        return;
    }
    if (levels == 0) [[unlikely]]
        detail::settleProcessorLevel();
    storeWordText_plain(characters, count, to);
}

}  // namespace tavhost
