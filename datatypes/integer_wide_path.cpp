// parseInt32_avx512 and its kin of every width: the decimal integer
// parsers' AVX-512 reading.
//   Accepts: an optional "-" (signed kinds), 1 to 16 digits and the
//     terminator, the text starting anywhere in its aligned 64-byte block
//     and ending in that block or the next.
//   Declines (kDeclined): every other text: no digit, a unit that is no
//     digit, "+", more than 16 digits, a text that goes on past the block
//     after its first one, a text not at an even address.
//   Reads: whole aligned 64-byte blocks to find the terminator: the one
//     that holds the first unit and, only when that one holds no
//     terminator from the text on, the next; never a block past the
//     terminator's. Then the text's digits alone (a masked load).
//   Agrees with: parseInt32_plain and its kin: SD_OK and the same value,
//     wrapped to the width.
//   Example: u"-42" gives -42 and SD_OK; u"+42" is declined, and the plain
//     reading gives SDERR_BADCHAR.
//
// The same steps for every text whatever its length: what costs a
// unit-by-unit reading its time is the mix of lengths that real data holds,
// which no branch predicts. A 64-byte block holds 32 units, so the first
// block holds the terminator of most texts, and the one branch, on whether
// it does, goes the same way for nearly every text. The length then places
// one masked load of the 16 units before the terminator, the lanes of the
// sign and before it left out (neither read nor kept), so that each digit
// lands in the lane of its place: one masked compare checks them all, and
// three multiply-adds give two numbers of eight digits. The value is that
// of the digits (below 10^16), which each width reduces to its own, as the
// plain reading's wrapping does.
#include <bit>
#include <cstdint>
#include <type_traits>

#include "datatypes/aligned_blocks.h"
#include "datatypes/integer_parsers.h"
#include "datatypes/readings.h"
#include "datatypes/wide_intrinsics.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_AVX512_READINGS

namespace {

constexpr uint32_t kBlockLanes = 32;   // units in a 64-byte block
constexpr uint32_t kWindowLanes = 16;  // units of the window that ends at the terminator

// Constants of every lane, loaded whole rather than made from a register.
alignas(32) constexpr uint16_t kDigitZero[16] = {u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0',
                                                 u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0'};
alignas(32) constexpr uint16_t kNine[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

// The digits of a text that ends `length` units after its first unit (64
// when it does not end in its two blocks): its last 16 units but for the sign, read with one masked load
// that touches the text's digits alone, each in the lane of its place.
template <typename Take>
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS inline auto readDigits(const SDChar* text,
                                                                                                 uint32_t length,
                                                                                                 bool negative,
                                                                                                 Take take) {
    const uint32_t digits = length - uint32_t{negative};
    // Lane k of the window holds the unit at length - 16 + k; the digits
    // are its last `digits` lanes (none for 64, declined below).
    const auto keep = static_cast<__mmask16>(uint64_t{0xFFFF0000} >> (digits & 63));
    const uintptr_t windowStart = reinterpret_cast<uintptr_t>(text) + 2 * uintptr_t{length} - 2 * kWindowLanes;
    const __m256i units = _mm256_maskz_loadu_epi16(keep, reinterpret_cast<const void*>(windowStart));
    const __m256i values =
        _mm256_maskz_sub_epi16(keep, units, _mm256_load_si256(reinterpret_cast<const __m256i*>(kDigitZero)));
    const __mmask16 strangers =
        _mm256_mask_cmpgt_epu16_mask(keep, values, _mm256_load_si256(reinterpret_cast<const __m256i*>(kNine)));
    const bool usual = (strangers == 0) & (digits - 1 < kWindowLanes);

    // Pairs, fours and eights of digits, most significant first.
    const __m256i pairs = _mm256_madd_epi16(values, _mm256_set1_epi32(0x0001000A));
    const __m128i fours = _mm_madd_epi16(_mm256_cvtepi32_epi16(pairs), _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    const uint64_t magnitude = (both & 0xFFFFFFFFu) * 100'000'000u + (both >> 32);
    return take(magnitude, negative, usual);
}

// What the reading makes of the text, given to take(magnitude, negative,
// usual), whose result it returns.
template <bool kSignAllowed, typename Take>
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS inline auto readUsualWide(const SDChar* text,
                                                                                                    Take take) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((address & 1) != 0) [[unlikely]]
        return take(0, false, false);
    const auto offset = static_cast<uint32_t>(address & 63);
    const uintptr_t first = address - offset;
    const uint32_t textLane = offset / 2;
    const bool negative = kSignAllowed && *text == u'-';

    // The zeros of the block from the text's first unit on.
    const __m512i block0 = _mm512_load_si512(reinterpret_cast<const void*>(first));
    const uint32_t zeros0 = _mm512_testn_epi16_mask(block0, block0) >> textLane;
    if (zeros0 == 0) [[unlikely]] {
        // The text goes on into the next block, which may then be read.
        const __m512i block1 = _mm512_load_si512(reinterpret_cast<const void*>(first + 64));
        const uint64_t zeros1 = uint64_t{_mm512_testn_epi16_mask(block1, block1)} << (kBlockLanes - textLane);
        // 64 - textLane when neither block holds the terminator: too many
        // digits.
        return readDigits(text, static_cast<uint32_t>(std::countr_zero(zeros1)), negative, take);
    }
    return readDigits(text, static_cast<uint32_t>(std::countr_zero(zeros0)), negative, take);
}

template <typename Value>
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS inline SDResult readDecimalWide(
    const SDChar* text, void* value) {
    return readUsualWide<std::is_signed_v<Value>>(text, [value](uint64_t magnitude, bool negative, bool usual) {
        if (!usual) [[unlikely]]
            return kDeclined;
        // Wrapped to the width, then negated when signed.
        using Accumulator = std::make_unsigned_t<Value>;
        const uint64_t sign = 0u - uint64_t{negative};
        *static_cast<Value*>(value) = static_cast<Value>(static_cast<Accumulator>((magnitude ^ sign) - sign));
        return SD_OK;
    });
}

}  // namespace

TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS UsualDecimal readUsualDecimal_avx512(const SDChar* text,
                                                                                        bool signAllowed) {
    const auto asRead = [](uint64_t magnitude, bool negative, bool usual) {
        return UsualDecimal{magnitude, negative, usual};
    };
    return signAllowed ? readUsualWide<true>(text, asRead) : readUsualWide<false>(text, asRead);
}

TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseInt32_avx512(const SDChar* text, void* value) {
    return readDecimalWide<int32_t>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseInt16_avx512(const SDChar* text, void* value) {
    return readDecimalWide<int16_t>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseInt8_avx512(const SDChar* text, void* value) {
    return readDecimalWide<int8_t>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt32_avx512(const SDChar* text, void* value) {
    return readDecimalWide<uint32_t>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt16_avx512(const SDChar* text, void* value) {
    return readDecimalWide<uint16_t>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt8_avx512(const SDChar* text, void* value) {
    return readDecimalWide<uint8_t>(text, value);
}
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt64_avx512(const SDChar* text, void* value) {
    return readDecimalWide<uint64_t>(text, value);
}

#else

UsualDecimal readUsualDecimal_avx512(const SDChar*, bool) { return {0, false, false}; }

#endif

}  // namespace tavsd::internal
