// parseDouble_avx512 and parseFloat_avx512: the real-number parsers'
// AVX-512 reading of a short decimal.
//   Accepts: an optional sign, then digits with at most one "." among them
//     (at least one digit), then the terminator, all within 16 units (any
//     such text of up to 15 units, at any alignment).
//   Declines (kDeclined): every other text: blanks, a second ".", a lone
//     sign or point, an exponent, "inf", "nan", hexadecimal forms, a unit
//     past the ASCII ones, a longer text, a text not at an even address.
//   Reads: whole aligned 32-byte blocks, the one that holds the first unit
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
// but the one test that takes or declines it: one permutation puts the
// text's first unit in lane 0 of a 16-unit window, the digits and points
// come as lane masks, the text is taken when its first unit that is
// neither digit nor point (after the sign) is its terminator, and one
// compression gathers the digits without the point's gap. Read as one
// sixteen-digit number they are the mantissa followed by zeros, which one
// exact division takes off.
#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "datatypes/aligned_blocks.h"
#include "datatypes/readings.h"
#include "datatypes/real_parsers.h"
#include "datatypes/real_short_decimal.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_AVX512_READINGS

namespace {

using real_parser::exactQuotient;
using real_parser::nonzero;
using real_parser::shortDecimalValue;

constexpr uint32_t kLanes = 16;  // units in the window

// The number that sixteen digit values (0 to 9 in 16-bit lanes, most
// significant first) make: pairs, groups of four, then eights, within each
// half.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline uint64_t sixteenDigitNumber(__m256i digits) {
    const __m256i pairs = _mm256_madd_epi16(digits, _mm256_set1_epi32(0x0001000A));
    const __m256i quads = _mm256_madd_epi16(_mm256_packs_epi32(pairs, pairs), _mm256_set1_epi32(0x00010064));
    const __m256i eights = _mm256_madd_epi16(_mm256_packs_epi32(quads, quads), _mm256_set1_epi32(0x00012710));
    const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(eights)));
    const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(eights, 1)));
    return uint64_t{high} * 100'000'000u + low;
}

template <typename Value>
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS inline SDResult readReal(const SDChar* text,
                                                                                                   void* value) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((address & 1) != 0) [[unlikely]]
        return kDeclined;
    const auto offset = static_cast<uint32_t>(address & 31);
    const uintptr_t first = address - offset;
    const uint32_t textLane = offset / 2;

    // The first block, then the next one when the first holds no terminator
    // from the text on, or the first again; the sixteen units from the
    // text's first on.
    const __m256i block0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
    const bool goesOn = (uint32_t{_mm256_testn_epi16_mask(block0, block0)} >> textLane) == 0;
    const __m256i block1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + (uintptr_t{goesOn} << 5)));
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i units = _mm256_permutex2var_epi16(
        block0, _mm256_add_epi16(lanes, _mm256_set1_epi16(static_cast<short>(textLane))), block1);

    const __m256i fromZero = _mm256_sub_epi16(units, _mm256_set1_epi16(u'0'));
    const uint32_t digitBits = _mm256_cmple_epu16_mask(fromZero, _mm256_set1_epi16(9));
    const uint32_t pointBits = _mm256_cmpeq_epi16_mask(units, _mm256_set1_epi16(u'.'));
    const auto length = static_cast<uint32_t>(
        std::countr_zero(uint32_t{_mm256_testn_epi16_mask(units, units)} | uint32_t{1} << kLanes));

    // The form: the sign, then digits and points up to the terminator, one
    // point at most, one digit at least.
    const bool negative = text[0] == u'-';
    const uint32_t lead = (negative || text[0] == u'+') ? 1 : 0;
    const auto stop = static_cast<uint32_t>(std::countr_zero(~(digitBits | pointBits | lead)));
    const uint32_t inText = _bzhi_u32(~0u, length);
    const uint32_t digits = digitBits & inText;
    const uint32_t point = pointBits & inText;
    const uint32_t faults = (stop ^ length) | (length >> 4) | (point & (point - 1)) | (1 ^ nonzero(digits));

    // The digits side by side from lane 0, then zeros.
    const __m256i gathered = _mm256_maskz_compress_epi16(static_cast<__mmask16>(digits), fromZero);
    const auto count = static_cast<uint32_t>(std::popcount(digits));
    const uint64_t mantissa = exactQuotient(sixteenDigitNumber(gathered), kLanes - count);
    const auto fractionDigits = static_cast<uint32_t>(std::popcount(digits & (0u - (point << 1))));
    if (faults != 0) [[unlikely]]
        return kDeclined;
    *static_cast<Value*>(value) = static_cast<Value>(shortDecimalValue(mantissa, fractionDigits, negative));
    return SD_OK;
}

}  // namespace

TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseDouble_avx512(const SDChar* text, void* value) {
    return readReal<double>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseFloat_avx512(const SDChar* text, void* value) {
    return readReal<float>(text, value);
}

#endif

}  // namespace tavsd::internal
