// Reading a caller's text in aligned 16-byte blocks. An aligned block never
// crosses a page, so every block from the one that holds a text's first
// unit up to the one that holds its terminator can be read whole without
// fault, even the bytes of those blocks that lie before the text or past
// its terminator. Code here reads no further than that block, and masks off
// or never looks at the bytes outside the text. The wide readings apply the
// same rule to aligned 32- and 64-byte blocks (a 64-byte block does not
// cross a page either): a read may reach anywhere within the aligned 64-byte
// block that holds the terminator, never past it. The sanitizers would take
// those reads for overruns, so the functions that make them are left out of
// their instrumentation (and are then not inlined into instrumented code).
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tavsd/sdtypes.h"

#define TAVSD_READS_WHOLE_BLOCKS __attribute__((no_sanitize("address", "thread")))

namespace tavsd::internal {

// Lane masks without a shift: the units from kLaneMaskSteps + k (k from 0 to
// 16) are clear in lanes 0 to 15 - k and all ones from lane 16 - k on, so a
// load of eight or sixteen of them keeps a block's first or last lanes.
alignas(16) inline constexpr SDChar kLaneMaskSteps[32] = {
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Units before the terminator, or `limit` when the first `limit` units hold
// none, one unit at a time.
inline uint32_t boundedLengthByUnit(const SDChar* text, uint32_t limit) {
    uint32_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    return length;
}

#if defined(__SSE2__)
// The same, eight units per step from aligned blocks; a block is read only
// while the text goes on into it.
TAVSD_READS_WHOLE_BLOCKS inline uint32_t boundedLength(const SDChar* text, uint32_t limit) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((address & 1) != 0) return boundedLengthByUnit(text, limit);
    const uintptr_t offset = address & 15;
    const auto* block = reinterpret_cast<const __m128i*>(address - offset);
    const __m128i zero = _mm_setzero_si128();
    // Two mask bits per unit; the bits of the bytes before the text are
    // shifted out.
    uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(block), zero))) >> offset;
    uint32_t scanned = 0;
    uint32_t step = static_cast<uint32_t>(16 - offset) / 2;
    while (zeros == 0) {
        scanned += step;
        if (scanned >= limit) return limit;
        ++block;
        zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(block), zero)));
        step = 8;
    }
    const uint32_t length = scanned + static_cast<uint32_t>(std::countr_zero(zeros)) / 2;
    return length < limit ? length : limit;
}

#else
inline uint32_t boundedLength(const SDChar* text, uint32_t limit) { return boundedLengthByUnit(text, limit); }
#endif

}  // namespace tavsd::internal
