// parseDouble_sse2 and parseFloat_sse2: the real-number parsers' SSE2
// reading of a short decimal.
//   Accepts: an optional sign, then digits with at most one "." among them
//     (at least one digit), then the terminator, within a window of sixteen
//     units (every such text of up to 8 units at any alignment, up to 15
//     from a block's start).
//   Declines (kDeclined): every other text: blanks, a second ".", a lone
//     sign or point, an exponent, "inf", "nan", hexadecimal forms, a unit
//     past the ASCII ones, a longer text, a text not at an even address.
//   Reads: whole aligned 16-byte blocks, the one that holds the first unit
//     and the next one only when the first holds no terminator from the
//     text on; never a block past the terminator's. The first unit is read
//     once more on its own.
//   Agrees with: parseDouble_plain and parseFloat_plain: SD_OK and the
//     same value bits.
//   Example: u"-12.5" gives -12.5; u"1e3" and u" 1" are declined, and the
//     plain reading gives 1000.0 and 1.0.
//
// Such a text has at most 15 digits and 15 of them after the point, so its
// value is its digits, an exact double, divided by an exact power of ten:
// one correctly rounded division (Clinger's path) for every text taken.
// The lengths and forms that documents mix ("0", "1.5", "-0.25") are what a
// unit-by-unit reading mispredicts, so nothing here branches on the text
// but the one test that takes or declines it:
// - the window is that of the integer reading (integer_fast_path.cpp): the
//   two aligned blocks from the one that holds the first unit, the second
//   the next one only where the first holds no terminator from the text on;
// - its units, narrowed to bytes, give one bit a lane for digits and
//   points, and the text is taken when its first unit that is neither
//   (after the sign) is its terminator;
// - the point's lane is closed by moving the digits before it one lane on
//   (without a point, all of them), so that the digits stand together; read
//   as one sixteen-digit number with every other lane 0, they are the
//   mantissa followed by as many zeros as lanes follow it, which one exact
//   division takes off.
#include <bit>
#include <cstdint>

#include "datatypes/aligned_blocks.h"
#include "datatypes/readings.h"
#include "datatypes/real_parsers.h"
#include "datatypes/real_short_decimal.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_SSE2_READINGS

namespace {

using real_parser::exactQuotient;
using real_parser::nonzero;
using real_parser::shortDecimalValue;

constexpr uint32_t kLanes = 16;  // units in the window

// Byte masks without a shift: the 16 bytes from kByteSteps + 32 - lane are
// clear below `lane` and all ones from it on (lane from 0 to 32).
alignas(16) constexpr uint8_t kByteSteps[48] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                0,    0,    0,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

[[gnu::always_inline]] inline __m128i lanesFrom(uint32_t lane) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kByteSteps + 2 * kLanes - lane));
}

[[gnu::always_inline]] inline uint32_t zeroUnitsOf(__m128i block) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_setzero_si128())));
}

// The number that the window's sixteen digit values (0 to 9 in 16-bit
// lanes, most significant first) make: pairs, groups of four, then eights.
[[gnu::always_inline]] inline uint64_t sixteenDigitNumber(__m128i first, __m128i second) {
    const __m128i tens = _mm_set1_epi32(0x0001000A);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(first, tens), _mm_madd_epi16(second, tens));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set1_epi32(0x00012710));
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    return (both & 0xFFFFFFFFu) * 100'000'000u + (both >> 32);
}

template <typename Value>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline SDResult readReal(const SDChar* text, void* value) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((address & 1) != 0) [[unlikely]]
        return kDeclined;
    const auto offset = static_cast<uint32_t>(address & 15);
    const uintptr_t first = address - offset;
    const uint32_t textLane = offset / 2;

    // The first block, then the next one when the first holds no terminator
    // from the text on, or the first again.
    const __m128i block0 = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
    const uint32_t zeros0 = zeroUnitsOf(block0) & (~0u << offset);
    const bool goesOn = zeros0 == 0;
    const __m128i block1 = _mm_load_si128(reinterpret_cast<const __m128i*>(first + (uintptr_t{goesOn} << 4)));
    const uint64_t zeros = zeros0 | uint64_t{zeroUnitsOf(block1)} << 16 | uint64_t{1} << (2 * kLanes);
    const auto endLane = static_cast<uint32_t>(std::countr_zero(zeros)) / 2;

    // One byte a lane: a unit past 0xFF becomes 0 or 0xFF, neither digit
    // nor point (the terminator was found on the units above).
    const __m128i bytes = _mm_packus_epi16(block0, block1);
    const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_subs_epu8(fromZero, _mm_set1_epi8(9)), _mm_setzero_si128());
    const auto digitBits = static_cast<uint32_t>(_mm_movemask_epi8(isDigit)) >> textLane;
    const auto pointBits =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) >> textLane;

    // The form, on one bit a lane from the first unit on: the sign, then
    // digits and points up to the terminator, one point at most, one digit
    // at least.
    const uint32_t length = endLane - textLane;
    const bool negative = text[0] == u'-';
    const uint32_t lead = (negative || text[0] == u'+') ? 1 : 0;
    const auto stop = static_cast<uint32_t>(std::countr_zero(~(digitBits | pointBits | lead)));
    const uint32_t inText = (uint32_t{1} << length) - 1;
    const uint32_t point = pointBits & inText;
    const uint32_t faults =
        (stop ^ length) | (endLane >> 4) | (point & (point - 1)) | (1 ^ nonzero(digitBits & inText));

    // The digits, the point's lane closed: each lane up to the point (up to
    // the terminator without one) takes the digit of the lane before it.
    const auto pointLane = static_cast<uint32_t>(std::countr_zero(point | uint32_t{1} << length));
    const uint32_t hasPoint = nonzero(point);
    const __m128i digits = _mm_and_si128(_mm_and_si128(fromZero, isDigit),
                                         _mm_andnot_si128(lanesFrom(endLane), lanesFrom(textLane + lead)));
    const __m128i afterPoint = lanesFrom(textLane + pointLane + 1);
    const __m128i closed =
        _mm_or_si128(_mm_and_si128(afterPoint, digits), _mm_andnot_si128(afterPoint, _mm_slli_si128(digits, 1)));
    const __m128i zero = _mm_setzero_si128();
    const uint64_t spread = sixteenDigitNumber(_mm_unpacklo_epi8(closed, zero), _mm_unpackhi_epi8(closed, zero));
    const uint64_t mantissa = exactQuotient(spread, (kLanes - 1 - endLane + hasPoint) % 32);
    const uint32_t fractionDigits = (length - pointLane - hasPoint) % kLanes;
    if (faults != 0) [[unlikely]]
        return kDeclined;
    *static_cast<Value*>(value) = static_cast<Value>(shortDecimalValue(mantissa, fractionDigits, negative));
    return SD_OK;
}

}  // namespace

TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseDouble_sse2(const SDChar* text, void* value) {
    return readReal<double>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseFloat_sse2(const SDChar* text, void* value) {
    return readReal<float>(text, value);
}

#endif

}  // namespace tavsd::internal
