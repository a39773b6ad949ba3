// formatDuration_avx512: the duration formatter's AVX-512 writing.
//   Writes: what formatDuration_plain writes, for a record whose present
//     integer fields are each from 0 to 99,999,999 and whose seconds, if
//     present, are from +0 to below 2^19: the text and SD_OK, or, at a
//     capacity below the text's length, SDERR_BUFFERTOOSMALL with that
//     length and the buffer untouched.
//   Declines (kDeclined, buffer and *out untouched): every other record
//     (negative or larger fields, negative, huge or non-finite seconds).
//   Reads: the record's 56 bytes; writes exactly the text's units.
//   Example: {hours 1, minutes 30} gives "PT1H30M"; {seconds -1} is
//     declined.
//
// The longest text that it writes, laid out with every field at a fixed
// place, "-P" 8Y 8M 8D "T" 8H 8M 6.2S (digits at full width, designators
// after them), is one byte register; the field set (seven flags, the sign
// among them) picks from a table the places its text has, the digits
// themselves the leading zeros that it drops. The numbers are converted
// eight digits to a 64-bit lane, the seconds' hundredths in one.
// Before all that, a record of one integer field below 100 and no seconds,
// which most attributes hold, is written from two small tables alone.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datatypes/readings.h"
#include "datatypes/temporal.h"
#include "datatypes/temporal_text_wide.h"
#include "datatypes/wide_intrinsics.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_AVX512_READINGS

namespace {

using namespace wide_text;

// The layout: each field's eight digits (lane = the field's 64-bit lane of
// numbers) and its designator; the seconds' lane holds the hundredths, so
// its last two digits follow the point.
struct Place {
    std::size_t first;  // of the field's digits in the layout
    std::size_t lane;
};
constexpr Place kYears{2, 0}, kMonths{11, 1}, kDays{20, 2}, kHours{30, 3}, kMinutes{39, 4}, kSeconds{48, 5};
constexpr std::size_t kTimeMark = 29;
constexpr std::size_t kPoint = 54;
constexpr std::size_t kSecondsMark = 57;
constexpr std::size_t kIntegerFields = 5;
constexpr Place kIntegerPlaces[kIntegerFields] = {kYears, kMonths, kDays, kHours, kMinutes};

// Per layout byte: a digit's place among the lanes' bytes (below 64), or
// 64 + the byte's own place, which takes it from the second operand (the
// literal characters, or all ones for the kept-digit marks).
constexpr std::array<uint8_t, 64> kLayoutIndex = [] {
    std::array<uint8_t, 64> index{};
    for (std::size_t place = 0; place < 64; ++place) index[place] = static_cast<uint8_t>(64 + place);
    for (const Place& field : kIntegerPlaces) {
        for (std::size_t digit = 0; digit < 8; ++digit)
            index[field.first + digit] = static_cast<uint8_t>(8 * field.lane + digit);
    }
    for (std::size_t digit = 0; digit < 8; ++digit) {
        index[kSeconds.first + digit + (digit >= 6 ? 1 : 0)] = static_cast<uint8_t>(8 * kSeconds.lane + digit);
    }
    return index;
}();

constexpr std::array<char, 64> kLiterals = [] {
    std::array<char, 64> literals{};
    literals[0] = '-';
    literals[1] = 'P';
    literals[kYears.first + 8] = 'Y';
    literals[kMonths.first + 8] = 'M';
    literals[kDays.first + 8] = 'D';
    literals[kTimeMark] = 'T';
    literals[kHours.first + 8] = 'H';
    literals[kMinutes.first + 8] = 'M';
    literals[kPoint] = '.';
    literals[kSecondsMark] = 'S';
    return literals;
}();

// The bits of `count` layout bytes from `first` on.
constexpr uint64_t bytesFrom(std::size_t first, std::size_t count) { return ((uint64_t{1} << count) - 1) << first; }

// For each field set (bit 0 the sign, bits 1 to 6 the fields from years to
// seconds present), the layout bytes that its text may have: the sign, "P",
// each present field's digits and designator, "T" before a time field.
constexpr std::array<uint64_t, 128> kSetBytes = [] {
    std::array<uint64_t, 128> bytes{};
    for (unsigned set = 0; set < 128; ++set) {
        uint64_t kept = bytesFrom(1, 1);
        if ((set & 1) != 0) kept |= bytesFrom(0, 1);
        for (std::size_t field = 0; field < kIntegerFields; ++field) {
            if ((set & (2u << field)) != 0) kept |= bytesFrom(kIntegerPlaces[field].first, 9);
        }
        if ((set & 0x40) != 0) kept |= bytesFrom(kSeconds.first, kSecondsMark + 1 - kSeconds.first);
        if ((set & 0x70) != 0) kept |= bytesFrom(kTimeMark, 1);
        bytes[set] = kept;
    }
    return bytes;
}();

// The minimum widths as marks on the lanes' bytes: an integer keeps its
// last digit, the hundredths their last three (one before the point).
constexpr std::array<uint8_t, 64> kMinimumDigits = [] {
    std::array<uint8_t, 64> marks{};
    for (const Place& field : kIntegerPlaces) marks[8 * field.lane + 7] = 0xFF;
    for (std::size_t digit = 5; digit < 8; ++digit) marks[8 * kSeconds.lane + digit] = 0xFF;
    return marks;
}();

// The record's words: 0 the sign, 2k + 1 the k-th field's flag, 2k + 2 its
// number (k from 0 to 4), 12 and 13 the seconds.
constexpr unsigned kFlagWords = 0b1010'1010'1011;
constexpr unsigned kIntegerWords = 0b0101'0101'0100;
constexpr unsigned kSecondsFlagWord = 11;
constexpr unsigned kSecondsQuad = 6;

// The lanes of numbers from the record's words and the hundredths' (words
// 16 and 17 of the second operand, 18 a zero).
constexpr std::array<uint32_t, 16> kLaneWords = [] {
    std::array<uint32_t, 16> words{};
    for (std::size_t lane = 0; lane < 8; ++lane) {
        words[2 * lane] = lane < kIntegerFields ? static_cast<uint32_t>(2 * lane + 2) : (lane == 5 ? 16u : 18u);
        words[2 * lane + 1] = lane == 5 ? 17u : 18u;
    }
    return words;
}();

// The commonest durations, one integer field below 100 and no seconds
// ("PT1H", "P30D", "-P1D"), take a short way, which a table by field set
// opens: the text's prefix, the field's designator and word.
struct OneField {
    uint32_t prefix;  // "P", "-P", "PT" or "-PT", first character lowest
    uint8_t prefixLength;
    uint8_t designator;
    uint8_t numberWord;  // of the record; years' for the other sets
    uint8_t single;      // 1 for a set of one integer field, no seconds
};
constexpr std::array<OneField, 128> kOneField = [] {
    std::array<OneField, 128> sets{};
    constexpr char kDesignators[] = "YMDHM";
    for (unsigned set = 0; set < 128; ++set) {
        OneField& one = sets[set];
        one.numberWord = 2;
        const unsigned fields = (set >> 1) & 0x3F;
        if (fields == 0 || (fields & (fields - 1)) != 0 || (fields & 0x20) != 0) continue;
        const auto field = static_cast<std::size_t>(std::countr_zero(fields));
        const bool negative = (set & 1) != 0;
        const char* const prefix = negative ? (field >= 3 ? "-PT" : "-P") : (field >= 3 ? "PT" : "P");
        for (std::size_t i = 0; prefix[i] != 0; ++i) {
            one.prefix |= static_cast<uint32_t>(static_cast<unsigned char>(prefix[i])) << (8 * i);
            ++one.prefixLength;
        }
        one.designator = static_cast<uint8_t>(kDesignators[field]);
        one.numberWord = static_cast<uint8_t>(2 * field + 2);
        one.single = 1;
    }
    return sets;
}();

// The text of each number below 100, first character lowest.
constexpr std::array<uint16_t, 100> kSmallNumberText = [] {
    std::array<uint16_t, 100> texts{};
    for (unsigned n = 0; n < 100; ++n) {
        texts[n] = static_cast<uint16_t>(n < 10 ? '0' + n : ('0' + n / 10) | ('0' + n % 10) << 8);
    }
    return texts;
}();

constexpr Layout kLayout = {kLaneWords.data(), kMinimumDigits.data(), kLayoutIndex.data(), kLiterals.data()};

}  // namespace

TAVSD_LEVEL_AVX512_TARGET SDResult formatDuration_avx512(const void* value, SDStringRef* out) {
    const __m512i words = _mm512_maskz_loadu_epi32(0x3FFF, value);
    const auto set = static_cast<unsigned>(_mm512_test_epi32_mask(words, words));
    uint64_t secondsBits;
    std::memcpy(&secondsBits, static_cast<const char*>(value) + 48, sizeof secondsBits);

    const unsigned fields = _pext_u32(set, kFlagWords);
    const OneField& one = kOneField[fields];
    uint32_t number;
    std::memcpy(&number, static_cast<const char*>(value) + 4 * one.numberWord, sizeof number);
    if ((one.single & static_cast<unsigned>(number < 100)) != 0) {
        const uint32_t digits = 1 + static_cast<uint32_t>(number >= 10);
        const uint32_t length = one.prefixLength + digits + 1;
        if (length > out->length) {
            out->length = length;
            return SDERR_BUFFERTOOSMALL;
        }
        const uint64_t text =
            one.prefix | (uint64_t{kSmallNumberText[number]} | uint64_t{one.designator} << (8 * digits))
                             << (8 * one.prefixLength);
        _mm_mask_storeu_epi16(out->text, static_cast<__mmask8>((1u << length) - 1),
                              _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<long long>(text))));
        out->length = length;
        return SD_OK;
    }

    // Present integers above a lane's numbers, present seconds outside
    // their range: one test of two masks.
    const __mmask16 tooLarge = _mm512_mask_cmpgt_epu32_mask(static_cast<__mmask16>((set << 1) & kIntegerWords), words,
                                                            _mm512_set1_epi32(static_cast<int>(kLaneNumberMax)));
    const __mmask8 secondsOutside =
        _mm512_mask_cmpge_epu64_mask(static_cast<__mmask8>(((set >> kSecondsFlagWord) & 1) << kSecondsQuad), words,
                                     _mm512_set1_epi64(static_cast<long long>(kSecondsBitsLimit)));
    if (!_kortestz_mask16_u8(tooLarge, static_cast<__mmask16>(secondsOutside))) [[unlikely]]
        return kDeclined;

    return writeLaidOut(words, secondsBits, kLayout, kSetBytes[fields], out);
}

#endif

}  // namespace tavsd::internal
