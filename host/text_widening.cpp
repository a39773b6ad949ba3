// Widening of short ASCII texts to UTF-16, exact to the unit. A number's
// text is 1 to 24 characters, and real data mixes the lengths, so the ways
// below avoid loops whose exit a branch predictor would miss.

#include "text_widening.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HOST_HAS_MASKED_WIDENING 1
#else
#define HOST_HAS_MASKED_WIDENING 0
#endif

namespace tavhost {
namespace {

// Widens a block of Width characters; a fixed count between local arrays
// goes through vector registers.
template <size_t Width>
void widenBlock(const char* from, SDChar* to) {
    SDChar wide[Width];
    for (size_t i = 0; i < Width; ++i) wide[i] = static_cast<unsigned char>(from[i]);
    std::memcpy(to, wide, sizeof wide);
}

}  // namespace

// Two overlapping blocks of the largest size that fits, so that each length
// class is one branch.
void WidenByBlocks(const char* text, size_t count, SDChar* to) {
    const size_t units = count + 1;
    if (units >= 16) {
        widenBlock<16>(text, to);
        widenBlock<16>(text + units - 16, to + units - 16);
    } else if (units >= 8) {
        widenBlock<8>(text, to);
        widenBlock<8>(text + units - 8, to + units - 8);
    } else if (units >= 4) {
        widenBlock<4>(text, to);
        widenBlock<4>(text + units - 4, to + units - 4);
    } else {
        for (size_t i = 0; i < units; ++i) to[i] = static_cast<unsigned char>(text[i]);
    }
    // The terminator: the last unit came from the byte after the text.
    to[count] = 0;
}

#if HOST_HAS_MASKED_WIDENING

// The length picks the units that the two stores write; masked-off units
// are neither written nor able to fault.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,bmi2"))) void WidenMasked(const char* text, size_t count,
                                                                               SDChar* to) {
    static_assert(kWidenedSourceRoom == 32 && kWidenedTextLimit < 32, "one 32-byte load, two 16-unit stores");
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i zero = _mm256_setzero_si256();
    const uint32_t units = _bzhi_u32(~0u, static_cast<uint32_t>(count + 1));
    // The text's bytes, and a zero in place of the byte after it.
    const __m256i terminated = _mm256_mask_blend_epi8(static_cast<__mmask32>(units ^ (units >> 1)), bytes, zero);
    _mm256_mask_storeu_epi16(to, static_cast<__mmask16>(units), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(terminated)));
    _mm256_mask_storeu_epi16(to + 16, static_cast<__mmask16>(units >> 16),
                             _mm256_cvtepu8_epi16(_mm256_extracti128_si256(terminated, 1)));
}

// Asked once: the C library's processor model reports a feature only when
// the kernel also saves the registers it needs.
bool MaskedWideningAvailable() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
    }();
    return available;
}

void WidenWithTerminator(const char* text, size_t count, SDChar* to) {
    if (MaskedWideningAvailable()) {
        WidenMasked(text, count, to);
    } else {
        WidenByBlocks(text, count, to);
    }
}

#else

bool MaskedWideningAvailable() { return false; }
void WidenMasked(const char* text, size_t count, SDChar* to) { WidenByBlocks(text, count, to); }
void WidenWithTerminator(const char* text, size_t count, SDChar* to) { WidenByBlocks(text, count, to); }

#endif

}  // namespace tavhost
