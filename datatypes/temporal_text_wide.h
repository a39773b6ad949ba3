// The pieces that the AVX-512 writings of temporal texts share: the digits
// of eight numbers at once, which of them a minimum width keeps, the
// seconds in hundredths, and the text widened into the caller's buffer.
//
// A writing lays its longest text out in one byte register, every field's
// digits at a fixed place whatever the field's value, keeps the bytes that
// the value's text has (a mask: the field set's from a table, the digits'
// from the digits themselves), squeezes them together with one compress and
// stores exactly the text's length: no branch on the field set or on a
// number's digit count, which mixed values would make unpredictable.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "datatypes/wide_intrinsics.h"
#include "tavsd/sdtypes.h"

#if TAVSD_BUILDS_AVX512_READINGS

namespace tavsd::internal::wide_text {

// The numbers that a lane takes: below 10^8, eight digits.
inline constexpr uint32_t kLaneNumberMax = 99'999'999;

// Seconds below 2^19 (as bits: positive doubles order as their bits): their
// hundredths, rounded, stay below 10^8. Negative values, NaN and the
// infinities all have bits at or above this.
inline constexpr uint64_t kSecondsBitsLimit = 0x4120000000000000;  // 524288.0

// The eight decimal digits of each 64-bit lane (a number below 10^8), most
// significant first, as the byte values 0 to 9. Splits by 10^4, 100 and 10
// with multiply-shifts that are exact below those bounds.
TAVSD_LEVEL_AVX512_TARGET inline __m512i eightDigitsPerLane(__m512i numbers) {
    // n / 10^4 = n * ceil(2^40 / 10^4) >> 40 for n below 10^8.
    const __m512i high = _mm512_srli_epi64(_mm512_mul_epu32(numbers, _mm512_set1_epi64(109'951'163)), 40);
    const __m512i low = _mm512_sub_epi64(numbers, _mm512_mul_epu32(high, _mm512_set1_epi64(10'000)));
    const __m512i quads = _mm512_or_si512(high, _mm512_slli_epi64(low, 32));
    // q / 100 = q * 5243 >> 19 for q below 10^4, in 16-bit lanes.
    const __m512i hundreds = _mm512_srli_epi16(_mm512_mulhi_epu16(quads, _mm512_set1_epi16(5243)), 3);
    const __m512i pairs = _mm512_or_si512(
        hundreds, _mm512_slli_epi32(_mm512_sub_epi16(quads, _mm512_mullo_epi16(hundreds, _mm512_set1_epi16(100))), 16));
    // p / 10 = p * 6554 >> 16 for p below 100.
    const __m512i tens = _mm512_mulhi_epu16(pairs, _mm512_set1_epi16(6554));
    return _mm512_or_si512(
        tens, _mm512_slli_epi16(_mm512_sub_epi16(pairs, _mm512_mullo_epi16(tens, _mm512_set1_epi16(10))), 8));
}

// Nonzero at each digit of each lane that the number's text keeps: from
// its first nonzero digit on, and every digit that `minimum` marks (0xFF at
// the lane's last bytes: the minimum width).
TAVSD_LEVEL_AVX512_TARGET inline __m512i keptDigits(__m512i digits, __m512i minimum) {
    __m512i kept = _mm512_or_si512(digits, minimum);
    kept = _mm512_or_si512(kept, _mm512_slli_epi64(kept, 8));
    kept = _mm512_or_si512(kept, _mm512_slli_epi64(kept, 16));
    return _mm512_or_si512(kept, _mm512_slli_epi64(kept, 32));
}

// The hundredths of seconds (bits below kSecondsBitsLimit), rounded from
// the exact binary value to nearest with ties to even as printf rounds it:
// seconds = m * 2^-shift with the shift from 34 up, so the hundredths are
// m * 100 >> shift with the remainder deciding. Any other bits give some
// number, with no undefined operation, that the caller does not use. No
// branch: whether seconds are present, zero or subnormal varies from one
// record to the next.
inline uint64_t roundedHundredths(uint64_t bits) {
    const auto biased = static_cast<uint32_t>(bits >> 52) & 0x7FF;
    const uint32_t normal = (biased + 0x7FF) >> 11;  // biased != 0
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{normal} << 52);
    // From a shift of 61 on, m * 100 is below half of 2^shift: 0. (A
    // negative shift, of bits outside the range, wraps and is capped too.)
    const uint32_t shift = std::min(1074u - biased + normal, 63u);
    const uint64_t scaled = mantissa * 100;
    const uint64_t rounded = scaled >> shift;
    const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = (uint64_t{1} << shift) >> 1;
    return rounded + ((remainder > half) | ((remainder == half) & (rounded & 1)));
}

// The first `length` bytes of text (at most 64) as UTF-16 units at out,
// and nothing past them.
TAVSD_LEVEL_AVX512_TARGET inline void storeWidened(SDChar* out, __m512i text, uint32_t length) {
    _mm512_mask_storeu_epi16(out, _bzhi_u32(~0u, length), _mm512_cvtepu8_epi16(_mm512_castsi512_si256(text)));
    if (length > 32) [[unlikely]] {
        _mm512_mask_storeu_epi16(out + 32, _bzhi_u32(~0u, length - 32),
                                 _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(text, 1)));
    }
}

// A writing's layout: its tables, each 64 bytes, at fixed places of the
// longest text.
struct Layout {
    const void* laneWords;      // 16 word indices: the record's words (and 16, the hundredths) into lanes
    const void* minimumDigits;  // 0xFF at each lane's digits that its minimum width keeps
    const void* layoutIndex;    // each text byte's source: a digit (below 64) or a literal (64 on)
    const void* literals;       // the signs, designators and separators
};

// The text of a record whose words (and seconds' bits) are in range, laid
// out as `layout` places it; `setBytes` holds the text bytes of the record's
// field set. SDERR_BUFFERTOOSMALL with the length needed when the caller's
// capacity is below it.
TAVSD_LEVEL_AVX512_TARGET inline SDResult writeLaidOut(__m512i words, uint64_t secondsBits, const Layout& layout,
                                                       uint64_t setBytes, SDStringRef* out) {
    const __m512i hundredths =
        _mm512_zextsi128_si512(_mm_cvtsi64_si128(static_cast<long long>(roundedHundredths(secondsBits))));
    const __m512i numbers = _mm512_permutex2var_epi32(words, _mm512_loadu_si512(layout.laneWords), hundredths);
    const __m512i digits = eightDigitsPerLane(numbers);
    const __m512i kept = keptDigits(digits, _mm512_loadu_si512(layout.minimumDigits));

    const __m512i layoutIndex = _mm512_loadu_si512(layout.layoutIndex);
    const __m512i text = _mm512_permutex2var_epi8(_mm512_add_epi8(digits, _mm512_set1_epi8('0')), layoutIndex,
                                                  _mm512_loadu_si512(layout.literals));
    const __mmask64 textBytes =
        _mm512_test_epi8_mask(_mm512_permutex2var_epi8(kept, layoutIndex, _mm512_set1_epi8(-1)), _mm512_set1_epi8(-1)) &
        setBytes;
    const auto length = static_cast<uint32_t>(std::popcount(static_cast<uint64_t>(textBytes)));
    if (length > out->length) {
        out->length = length;
        return SDERR_BUFFERTOOSMALL;
    }
    storeWidened(out->text, _mm512_maskz_compress_epi8(textBytes, text), length);
    out->length = length;
    return SD_OK;
}

}  // namespace tavsd::internal::wide_text

#endif
