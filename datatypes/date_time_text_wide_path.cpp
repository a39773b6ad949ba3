// formatDateTime_avx512: the dateTime formatter's AVX-512 writing.
//   Writes: what formatDateTime_plain writes, for a record whose year is
//     from 0 to 99,999,999, whose month, day, hours and minutes (and an
//     offset's hours and minutes, where the text has them) are from 0 to
//     99, and whose seconds are from +0 to below 2^19: the text and SD_OK,
//     or, at a capacity below the text's length, SDERR_BUFFERTOOSMALL with
//     that length and the buffer untouched.
//   Declines (kDeclined, buffer and *out untouched): every other record.
//   Reads: the record's 52 bytes; writes exactly the text's units.
//   Example: 2024-01-01T00:00:00 with "Z" gives "2024-01-01T00:00:00.00Z";
//     a year of -5 is declined.
//
// The longest text that it writes, "-" 8 "-MM-DDThh:mm:" 6.2 "Z+-HH:MM"
// (the year's and the seconds' digits at full width, each mark of a time
// zone at a place of its own), is one byte register; the sign and the time
// zone's three flags pick from a table the places that the text has, the
// digits of the year and the seconds the leading zeros that it drops.
#include <array>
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

// The lanes of numbers: the year, the month, the day, the hours, the
// minutes, the seconds in hundredths, the offset's hours and minutes.
constexpr std::size_t kYearLane = 0, kSecondsLane = 5;

// Where the layout takes each lane's digits: a two-digit field its last
// two, the year all eight, the seconds six, the point, then two.
struct Digits {
    std::size_t place;  // in the layout
    std::size_t lane;
    std::size_t digit;  // of the lane's eight
};
constexpr Digits kDigits[] = {
    {1, 0, 0},  {2, 0, 1},  {3, 0, 2},  {4, 0, 3},  {5, 0, 4},  {6, 0, 5},  {7, 0, 6},  {8, 0, 7},   // year
    {10, 1, 6}, {11, 1, 7}, {13, 2, 6}, {14, 2, 7}, {16, 3, 6}, {17, 3, 7}, {19, 4, 6}, {20, 4, 7},  // to minutes
    {22, 5, 0}, {23, 5, 1}, {24, 5, 2}, {25, 5, 3}, {26, 5, 4}, {27, 5, 5}, {29, 5, 6}, {30, 5, 7},  // seconds
    {34, 6, 6}, {35, 6, 7}, {37, 7, 6}, {38, 7, 7},                                                  // offset
};
constexpr std::size_t kUtcMark = 31, kPlusMark = 32, kMinusMark = 33, kOffsetFirst = 34, kOffsetEnd = 39;

// Per layout byte: a digit's place among the lanes' bytes (below 64), or
// 64 + the byte's own place, which takes it from the second operand.
constexpr std::array<uint8_t, 64> kLayoutIndex = [] {
    std::array<uint8_t, 64> index{};
    for (std::size_t place = 0; place < 64; ++place) index[place] = static_cast<uint8_t>(64 + place);
    for (const Digits& digit : kDigits) index[digit.place] = static_cast<uint8_t>(8 * digit.lane + digit.digit);
    return index;
}();

constexpr std::array<char, 64> kLiterals = [] {
    std::array<char, 64> literals{};
    const char fixed[] = "-\0\0\0\0\0\0\0\0-\0\0-\0\0T\0\0:\0\0:\0\0\0\0\0\0.\0\0Z+-\0\0:";
    for (std::size_t place = 0; place + 1 < sizeof fixed; ++place) literals[place] = fixed[place];
    return literals;
}();

constexpr uint64_t bytesFrom(std::size_t first, std::size_t count) { return ((uint64_t{1} << count) - 1) << first; }

// For each set of flags (bit 0 the sign, 1 a time zone, 2 "Z", 3 a
// negative offset), the layout bytes that its text may have.
constexpr std::array<uint64_t, 16> kSetBytes = [] {
    std::array<uint64_t, 16> bytes{};
    for (unsigned set = 0; set < 16; ++set) {
        uint64_t kept = bytesFrom(1, kUtcMark - 1);
        if ((set & 1) != 0) kept |= bytesFrom(0, 1);
        if ((set & 6) == 6) kept |= bytesFrom(kUtcMark, 1);
        if ((set & 6) == 2) {
            kept |= bytesFrom((set & 8) != 0 ? kMinusMark : kPlusMark, 1) |
                    bytesFrom(kOffsetFirst, kOffsetEnd - kOffsetFirst);
        }
        bytes[set] = kept;
    }
    return bytes;
}();

// The minimum widths as marks on the lanes' bytes: the year keeps its last
// four digits, the hundredths their last three, every other field two.
constexpr std::array<uint8_t, 64> kMinimumDigits = [] {
    std::array<uint8_t, 64> marks{};
    for (std::size_t lane = 0; lane < 8; ++lane) {
        const std::size_t kept = lane == kYearLane ? 4 : (lane == kSecondsLane ? 3 : 2);
        for (std::size_t digit = 8 - kept; digit < 8; ++digit) marks[8 * lane + digit] = 0xFF;
    }
    return marks;
}();

// The record's words: 0 the sign, 1 to 5 the year to the minutes, 6 and 7
// the seconds, 8 to 12 the time zone's flags (present, "Z", negative), its
// hours and minutes.
constexpr unsigned kFlagWords = 0b111'0000'0001;
constexpr unsigned kZonePresentWord = 8, kUtcWord = 9;
constexpr unsigned kFieldWords = 0b11'1110;
constexpr unsigned kOffsetWords = 0b1'1000'0000'0000;
constexpr std::array<uint32_t, 16> kWordLimits = {0, kLaneNumberMax, 99, 99, 99, 99, 0, 0, 0, 0, 0, 99, 99, 0, 0, 0};

// The lanes of numbers from the record's words and the hundredths' (words
// 16 and 17 of the second operand, 18 a zero).
constexpr std::array<uint32_t, 16> kLaneWords = {1, 18, 2, 18, 3, 18, 4, 18, 5, 18, 16, 17, 11, 18, 12, 18};

constexpr Layout kLayout = {kLaneWords.data(), kMinimumDigits.data(), kLayoutIndex.data(), kLiterals.data()};

}  // namespace

TAVSD_LEVEL_AVX512_TARGET SDResult formatDateTime_avx512(const void* value, SDStringRef* out) {
    const __m512i words = _mm512_maskz_loadu_epi32(0x1FFF, value);
    const auto flags = static_cast<unsigned>(_mm512_test_epi32_mask(words, words));
    uint64_t secondsBits;
    std::memcpy(&secondsBits, static_cast<const char*>(value) + offsetof(SDDateTime, time.seconds), sizeof secondsBits);

    const unsigned offset = (flags >> kZonePresentWord) & ~(flags >> kUtcWord) & 1;
    const __mmask16 checked = static_cast<__mmask16>(kFieldWords | (offset != 0 ? kOffsetWords : 0));
    const __mmask16 tooLarge = _mm512_mask_cmpgt_epu32_mask(checked, words, _mm512_loadu_si512(kWordLimits.data()));
    if (tooLarge != 0 || secondsBits >= kSecondsBitsLimit) [[unlikely]]
        return kDeclined;

    return writeLaidOut(words, secondsBits, kLayout, kSetBytes[_pext_u32(flags, kFlagWords)], out);
}

#endif

}  // namespace tavsd::internal
