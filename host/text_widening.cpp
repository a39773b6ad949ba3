// Widening of short ASCII texts to UTF-16, exact to the unit. A number's
// text is 1 to 24 characters, and real data mixes the lengths, so the
// readings below avoid loops whose exit a branch predictor would miss. The
// choice between them is widenWithTerminator's alone, by the processor
// level (processor_level.h).

#include "text_widening.h"

#include <cstdint>
#include <cstring>

#include "processor_level.h"

#if TAVSD_BUILDS_AVX512_READINGS
#include <immintrin.h>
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

// The two low bytes of a word as two units, each byte zero-extended.
uint32_t widenTwo(uint64_t bytes) {
    const auto pair = static_cast<uint32_t>(bytes & 0xFFFFu);
    return (pair | (pair << 8)) & 0x00FF00FFu;
}

void storeUnits(SDChar* to, uint32_t units) { std::memcpy(to, &units, sizeof units); }

}  // namespace

// Accepts every count from 1 to 8; declines nothing. Writes count + 1 units
// (2 to 9) as five stores of two units, at 0, 2, 4 and 6 but none past
// the last pair, and at the last pair: they overlap for shorter texts, so
// that no length takes a branch of its own. The zero byte after the text
// becomes the terminator.
void storeWordText_plain(uint64_t characters, size_t count, SDChar* to) {
    const size_t lastPair = count - 1;
    for (size_t pair = 0; pair < 4; ++pair) {
        const size_t at = 2 * pair < lastPair ? 2 * pair : lastPair;
        storeUnits(to + at, widenTwo(characters >> (8 * at)));
    }
    storeUnits(to + lastPair, widenTwo(characters >> (8 * lastPair)));
}

// Accepts every count up to kWidenedTextLimit; declines nothing. Reads the
// count + 1 bytes from text (the last one is replaced by the terminator)
// and writes exactly count + 1 units. Two overlapping blocks of the largest
// size that fits, so that each length class is one branch: "123456789"
// (count 9) is widened as two 8-unit blocks, units 0-7 and 2-9.
void widenWithTerminator_plain(const char* text, size_t count, SDChar* to) {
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

#if TAVSD_BUILDS_AVX512_READINGS

// Accepts every count up to kWidenedTextLimit; declines nothing. Reads
// kWidenedSourceRoom bytes from text whatever the count, writes exactly
// count + 1 units, the same as widenWithTerminator_plain. The length picks
// the units that the two masked stores write; masked-off units are neither
// written nor able to fault: "12" (count 2) stores three units, "1", "2", 0.
TAVSD_LEVEL_AVX512_TARGET void widenWithTerminator_avx512(const char* text, size_t count, SDChar* to) {
    static_assert(kWidenedSourceRoom == 32 && kWidenedTextLimit < 32, "one 32-byte load, two 16-unit stores");
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i zero = _mm256_setzero_si256();
    const uint32_t units = _bzhi_u32(~0u, static_cast<uint32_t>(count + 1));
    // The text's bytes, and a zero in place of the byte after it.
    const __m256i terminated = _mm256_mask_blend_epi8(static_cast<__mmask32>(units ^ (units >> 1)), bytes, zero);
    _mm256_mask_storeu_epi16(to, static_cast<__mmask16>(units),
                             _mm256_cvtepu8_epi16(_mm256_castsi256_si128(terminated)));
    _mm256_mask_storeu_epi16(to + 16, static_cast<__mmask16>(units >> 16),
                             _mm256_cvtepu8_epi16(_mm256_extracti128_si256(terminated, 1)));
}

// Accepts every count from 1 to 8; declines nothing. Writes exactly count + 1
// units, the same as storeWordText_plain: the word's eight bytes widened
// with the zero unit after them, masked to the text and its terminator.
TAVSD_LEVEL_AVX512_TARGET void storeWordText_avx512(uint64_t characters, size_t count, SDChar* to) {
    const __m256i units = _mm256_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<long long>(characters)));
    _mm256_mask_storeu_epi16(to, static_cast<__mmask16>(_bzhi_u32(~0u, static_cast<uint32_t>(count + 1))), units);
}

void widenWithTerminator(const char* text, size_t count, SDChar* to) {
    const uint8_t levels = levelsInForce();
    if ((levels & detail::levelBit(ProcessorLevel::avx512)) != 0) {
        widenWithTerminator_avx512(text, count, to);
        return;
    }
    if (levels == 0) [[unlikely]]
        detail::settleProcessorLevel();
    widenWithTerminator_plain(text, count, to);
}

#else

void widenWithTerminator_avx512(const char* text, size_t count, SDChar* to) {
    widenWithTerminator_plain(text, count, to);
}
void widenWithTerminator(const char* text, size_t count, SDChar* to) { widenWithTerminator_plain(text, count, to); }
void storeWordText_avx512(uint64_t characters, size_t count, SDChar* to) { storeWordText_plain(characters, count, to); }

#endif

}  // namespace tavhost
