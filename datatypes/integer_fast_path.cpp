// parseInt32_sse2 and its kin of every width: the decimal integer parsers'
// SSE2 reading.
//   Accepts: an optional "-" (signed kinds), 1 or more digits and the
//     terminator, within the windows described below (every text of up to
//     12 units, at any alignment).
//   Declines (kDeclined): every other text that ends in its first window:
//     no digit, a unit that is no digit, "+", a text not at an even address.
//     A text that goes on past that window and that the second window does
//     not take is read the plain way within the reading, which then never
//     declines it.
//   Reads: within the aligned 64-byte block that holds the first unit
//     (which never crosses a page), the 8 units from the first one, then
//     for a text that goes on past them 16; and for a text that goes on
//     past those, whole aligned 16-byte blocks up to the one that holds the
//     terminator (at most three), never a block past it.
//   Agrees with: parseInt32_plain and its kin: SD_OK and the same value,
//     wrapped to the width.
//   Example: u"-42" gives -42 and SD_OK; u"+42" is declined, and the plain
//     reading gives SDERR_BADCHAR.
//
// The fast path of the decimal integer parsers, for the text that documents
// hold: an optional "-" (signed kinds), digits, the terminator. Most texts
// are short, so the first window is the eight units from the first one (or
// the last eight of the aligned 64-byte block, for a text that starts
// there), read with one load and a fixed number of steps whatever the
// text's length (readFirstBlock); the one branch, on whether the text goes
// on past that window, goes the same way for nearly every short text. A
// longer text is read from the sixteen units from its first one in the same
// way (readSixteenUnits), and one longer still from a window of sixteen
// units of whole blocks (readTwoBlocks): the
// two aligned blocks from the one that holds the first unit, or for a text
// that starts in the second half of its block and goes on into a third, the
// sixteen units from that half on (so every text of up to 12 units,
// whatever its alignment, and up to 15 units from a block's start):
// - the second block is the next one when the first holds no terminator
//   from the text on, and the first again otherwise, chosen by arithmetic,
//   so that no block past the terminator's is read;
// - the sixteen units of the window are read as one sixteen-digit
//   number, the units before the first digit taken as 0 and every other
//   unit as at most 9; the number then stands for the digits followed by as
//   many places as the terminator has units after it, which one division by
//   a power of ten from a table (a multiplication) takes off;
// - one mask of the lanes that hold no digit says whether every unit
//   between the sign and the terminator is a digit.
// The value is that of the digits (below 10^16), which each width reduces to
// its own, as the plain reading's wrapping does. Any other text (a bad unit,
// no digit, more units than the window holds) goes to the plain reading of
// integer_parsers.cpp; both give the same value and result.
#include <bit>
#include <cstdint>
#include <type_traits>

#include "datatypes/aligned_blocks.h"
#include "datatypes/converters.h"
#include "datatypes/integer_parsers.h"
#include "datatypes/readings.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_SSE2_READINGS

namespace {

__extension__ using Product = unsigned __int128;

constexpr uint32_t kLanes = 16;  // units in the two blocks

// What takes `places` (1 to 16) decimal places off the sixteen-digit number
// high * 10^8 + low (each part below 10^8): high * highScale + part / 10^k,
// where part is low and k = places for up to 8 places, part is high and
// k = places - 8 for more. The quotient is the high word of part *
// reciprocal: ceil(2^64 / 10^k) is exact for every part below 10^8.
struct PlacesOff {
    uint64_t highScale;
    uint64_t reciprocal;
    uint64_t partIsHigh;  // all ones when `part` is high
};

constexpr PlacesOff placesOff(uint32_t places) {
    if (places == 0) return {0, 0, 0};  // never taken: no terminator in the blocks
    const uint32_t divisorPlaces = places <= 8 ? places : places - 8;
    uint64_t divisor = 1;
    for (uint32_t i = 0; i < divisorPlaces; ++i) divisor *= 10;
    uint64_t highScale = places <= 8 ? 1 : 0;
    for (uint32_t i = places; i < 8; ++i) highScale *= 10;
    return {highScale, ~uint64_t{0} / divisor + 1, places <= 8 ? 0 : ~uint64_t{0}};
}

constexpr PlacesOff kPlacesOff[kLanes + 1] = {placesOff(0),  placesOff(1),  placesOff(2),  placesOff(3),  placesOff(4),
                                              placesOff(5),  placesOff(6),  placesOff(7),  placesOff(8),  placesOff(9),
                                              placesOff(10), placesOff(11), placesOff(12), placesOff(13), placesOff(14),
                                              placesOff(15), placesOff(16)};

// Two mask bits per zero unit of a block.
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline uint32_t zeroUnitsOf(__m128i block) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_setzero_si128())));
}

// The units of one block less "0": a digit's value in its lane, and how far
// above 9 each unit lies (0 for a digit).
struct BlockDigits {
    __m128i fromZero;
    __m128i aboveNine;
};
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline BlockDigits digitsOf(__m128i block) {
    const __m128i fromZero = _mm_sub_epi16(block, _mm_set1_epi16(u'0'));
    return {fromZero, _mm_subs_epu16(fromZero, _mm_set1_epi16(9))};
}

// The block's digit values in the lanes from `lane` on, 0 before; every
// unit that is no digit counts as at most 9.
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline __m128i valuesFrom(const BlockDigits& digits,
                                                                          const SDChar* lanes) {
    return _mm_and_si128(_mm_sub_epi16(digits.fromZero, digits.aboveNine),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes)));
}

// The numbers that the two blocks' eight digit values (0 to 9, most
// significant first) make, high from the first block and low from the
// second: pairs, then groups of four, then the eights, both blocks at once
// from the second step on.
struct EightDigitNumbers {
    uint64_t high;
    uint64_t low;
};
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline EightDigitNumbers eightDigitNumbers(__m128i first,
                                                                                           __m128i second) {
    const __m128i tens = _mm_set1_epi32(0x0001000A);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(first, tens), _mm_madd_epi16(second, tens));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set1_epi32(0x00012710));
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    return {both & 0xFFFFFFFFu, both >> 32};
}

// A window of sixteen units, its halves `first` and `second` both readable,
// and the lane at which the text starts in it.
struct Window {
    __m128i first;
    __m128i second;
    uint32_t textLane;
};

// The lane of the text's terminator in the window, kLanes when it holds
// none.
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline uint32_t terminatorLane(const Window& window) {
    const uint64_t zeros = (zeroUnitsOf(window.first) & (~0u << (2 * window.textLane))) |
                           uint64_t{zeroUnitsOf(window.second)} << 16 | uint64_t{1} << (2 * kLanes);
    return static_cast<uint32_t>(std::countr_zero(zeros)) / 2;
}

// The text of a window that holds its terminator at `endLane`: usual when
// every unit between the sign and the terminator is a digit.
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline UsualDecimal readWindow(const Window& window, uint32_t endLane,
                                                                               bool negative) {
    const uint32_t digitLane = window.textLane + uint32_t{negative};
    const uint32_t digits = endLane - digitLane;

    // One bit a lane, set for a unit that is no digit.
    const BlockDigits digits0 = digitsOf(window.first);
    const BlockDigits digits1 = digitsOf(window.second);
    const uint32_t strangers = ~static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(digits0.aboveNine, digits1.aboveNine), _mm_setzero_si128())));
    const uint32_t digitsWanted = ((1u << digits) - 1) << digitLane;
    const bool usual = (digits != 0) & ((strangers & digitsWanted) == 0);

    // Only the lanes from the first digit on count (the first block's lanes
    // from digitLane, the second's from digitLane - 8). The units after the
    // terminator count as at most 9 each: together less than one in the last
    // digit's place, which the division drops.
    const EightDigitNumbers number = eightDigitNumbers(valuesFrom(digits0, kLaneMaskSteps + 16 - digitLane),
                                                       valuesFrom(digits1, kLaneMaskSteps + 24 - digitLane));
    const PlacesOff& scale = kPlacesOff[kLanes - endLane];
    const uint64_t part = number.low ^ ((number.low ^ number.high) & scale.partIsHigh);
    const uint64_t magnitude =
        number.high * scale.highScale + static_cast<uint64_t>((Product{part} * scale.reciprocal) >> 64);
    return {magnitude, negative, usual};
}

// A text that starts in the second half of its block and whose terminator
// the two blocks do not hold: they hold none of its zeros, so the third
// block may be read, and the window starts half a block later.
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline UsualDecimal readFromSecondHalf(uintptr_t first, uint32_t offset,
                                                                                       bool negative) {
    if (offset < 8) return {0, false, false};
    const auto* half = reinterpret_cast<const __m128i*>(first + 8);
    const Window window{_mm_loadu_si128(half), _mm_loadu_si128(half + 1), offset / 2 - 4};
    const uint32_t endLane = terminatorLane(window);
    if (endLane == kLanes) return {0, false, false};
    return readWindow(window, endLane, negative);
}

// The text of at most sixteen units whose first block holds no terminator
// from the text on (any other text is read as well, but more slowly).
template <bool kSignAllowed>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline UsualDecimal readTwoBlocks(const SDChar* text) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((address & 1) != 0) [[unlikely]]
        return {0, false, false};
    const auto offset = static_cast<uint32_t>(address & 15);
    const uintptr_t first = address - offset;
    const bool negative = kSignAllowed && *text == u'-';

    // The first block, then the next one when the first holds no terminator
    // from the text on, or the first again.
    const __m128i block0 = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
    const bool goesOn = (zeroUnitsOf(block0) & (~0u << offset)) == 0;
    const __m128i block1 = _mm_load_si128(reinterpret_cast<const __m128i*>(first + (uintptr_t{goesOn} << 4)));
    const Window window{block0, block1, offset / 2};
    const uint32_t endLane = terminatorLane(window);
    if (endLane == kLanes) [[unlikely]]
        return readFromSecondHalf(first, offset, negative);
    return readWindow(window, endLane, negative);
}

// What takes the places from the unit at byte `end` of an eight-unit
// window on off a number below 10^8 whose last place is the window's last
// unit: the high word of its product with ceil(2^64 / 10^(8 - end / 2))
// (the odd bytes are never taken; at byte 0, which a usual text never
// ends at, the product's high word is 0).
constexpr uint64_t placesOffFromByte(uint32_t end) {
    if (end == 0) return 0;
    uint64_t divisor = 1;
    for (uint32_t i = end / 2; i < 8; ++i) divisor *= 10;
    return ~uint64_t{0} / divisor + 1;
}
constexpr uint64_t kPlacesOffFromByte[16] = {
    placesOffFromByte(0),  placesOffFromByte(1),  placesOffFromByte(2),  placesOffFromByte(3),
    placesOffFromByte(4),  placesOffFromByte(5),  placesOffFromByte(6),  placesOffFromByte(7),
    placesOffFromByte(8),  placesOffFromByte(9),  placesOffFromByte(10), placesOffFromByte(11),
    placesOffFromByte(12), placesOffFromByte(13), placesOffFromByte(14), placesOffFromByte(15)};

// The text whose terminator lies in the eight units from its first one, or
// in the last eight of its aligned 64-byte block when it starts there:
// read from those eight units alone and given to take(magnitude, negative,
// usual); longText() for a text of which every unit from the first digit
// to the window's end is a digit, whose result it returns. The window lies
// in the aligned 64-byte block that holds the first unit, which never
// crosses a page and which the text reaches or ends in.
//
// The first unit from the first digit on that is no digit is the one that
// ends the number: the text is usual when it is the terminator and comes
// after one digit at least. The window reads as one eight-digit number, the
// lanes before the first digit taken as 0 and every unit after the
// terminator as at most 9; the places from the terminator on, less than one
// in the last digit's place, are then taken off with one multiplication.
// Places in the window are counted in bytes, as the masks give them.
template <bool kSignAllowed, typename Take, typename LongText>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline auto readFirstBlock(const SDChar* text, Take take,
                                                                           LongText longText) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((address & 1) != 0) [[unlikely]]
        return take(0, false, false);
    const uintptr_t lastEight = (address & ~uintptr_t{63}) + 48;
    const uintptr_t start = address < lastEight ? address : lastEight;
    const bool negative = kSignAllowed && *text == u'-';
    const auto digitByte = static_cast<uint32_t>(address - start) + 2 * uint32_t{negative};

    const BlockDigits digits = digitsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start)));
    // Two mask bits a unit: units that are no digit, from the first digit on.
    const uint32_t others =
        ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(digits.aboveNine, _mm_setzero_si128()))) &
        (0xFFFFu << digitByte) & 0xFFFFu;
    if (others == 0) [[unlikely]]
        return longText();
    const auto end = static_cast<uint32_t>(std::countr_zero(others));
    const bool usual = (*reinterpret_cast<const SDChar*>(start + end) == 0) & (end != digitByte);

    const __m128i pairs =
        _mm_madd_epi16(valuesFrom(digits, kLaneMaskSteps + 16 - digitByte / 2), _mm_set1_epi32(0x0001000A));
    const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set1_epi32(0x00010064));
    const __m128i eight = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto number = static_cast<uint64_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(eight)));
    const auto magnitude = static_cast<uint64_t>((Product{number} * kPlacesOffFromByte[end]) >> 64);
    return take(magnitude, negative, usual);
}

// The same for the text that goes on past its first window: the sixteen
// units from its first one, or from the second half of its aligned 64-byte
// block when it starts there (a block that never crosses a page and that
// the text reaches or ends in), read as readWindow reads its two blocks;
// longText() for a text of which every unit from the first digit to that
// window's end is a digit.
template <bool kSignAllowed, typename Take, typename LongText>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline auto readSixteenUnits(const SDChar* text, Take take,
                                                                             LongText longText) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    const uintptr_t secondHalf = (address & ~uintptr_t{63}) + 32;
    const uintptr_t start = address < secondHalf ? address : secondHalf;
    const bool negative = kSignAllowed && *text == u'-';
    const auto textLane = static_cast<uint32_t>(address - start) / 2;
    const uint32_t digitLane = textLane + uint32_t{negative};

    const auto* units = reinterpret_cast<const __m128i*>(start);
    const BlockDigits digits0 = digitsOf(_mm_loadu_si128(units));
    const BlockDigits digits1 = digitsOf(_mm_loadu_si128(units + 1));
    // One bit a lane: units that are no digit, from the first digit on.
    const uint32_t others = ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                                _mm_packs_epi16(digits0.aboveNine, digits1.aboveNine), _mm_setzero_si128()))) &
                            (0xFFFFu << digitLane) & 0xFFFFu;
    if (others == 0) [[unlikely]]
        return longText();
    const auto endLane = static_cast<uint32_t>(std::countr_zero(others));
    const bool usual = (text[endLane - textLane] == 0) & (endLane != digitLane);

    const EightDigitNumbers number = eightDigitNumbers(valuesFrom(digits0, kLaneMaskSteps + 16 - digitLane),
                                                       valuesFrom(digits1, kLaneMaskSteps + 24 - digitLane));
    const PlacesOff& scale = kPlacesOff[kLanes - endLane];
    const uint64_t part = number.low ^ ((number.low ^ number.high) & scale.partIsHigh);
    const uint64_t magnitude =
        number.high * scale.highScale + static_cast<uint64_t>((Product{part} * scale.reciprocal) >> 64);
    return take(magnitude, negative, usual);
}

template <bool kSignAllowed>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline UsualDecimal readUsual(const SDChar* text) {
    // The lambdas carry the attribute too: each is a function of its own,
    // which an unoptimised sanitizer build would instrument, reads and all.
    return readFirstBlock<kSignAllowed>(
        text,
        [](uint64_t magnitude, bool negative, bool usual) TAVSD_READS_WHOLE_BLOCKS {
            return UsualDecimal{magnitude, negative, usual};
        },
        [text]() TAVSD_READS_WHOLE_BLOCKS {
            return readSixteenUnits<kSignAllowed>(
                text,
                [](uint64_t magnitude, bool negative, bool usual) TAVSD_READS_WHOLE_BLOCKS {
                    return UsualDecimal{magnitude, negative, usual};
                },
                [text]() TAVSD_READS_WHOLE_BLOCKS { return readTwoBlocks<kSignAllowed>(text); });
        });
}

// The value of the kind at its width: wrapped, then negated when signed.
template <typename Value>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline Value valueAtWidth(const UsualDecimal& usual) {
    using Accumulator = std::make_unsigned_t<Value>;
    const uint64_t sign = 0u - uint64_t{usual.negative};
    return static_cast<Value>(static_cast<Accumulator>((usual.magnitude ^ sign) - sign));
}

template <typename Value>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline SDResult store(const UsualDecimal& usual, void* value) {
    if (!usual.read) [[unlikely]]
        return kDeclined;
    *static_cast<Value*>(value) = valueAtWidth<Value>(usual);
    return SD_OK;
}

// A text that goes on past its first window, read to the end: from sixteen
// units, from the two-block window when it goes on past those too, or the
// plain way where they decline. It never declines, which lets the
// converter's usual path call it last and keep no frame.
template <typename Value, Reading kPlain>
[[gnu::noinline]] TAVSD_READS_WHOLE_BLOCKS SDResult readLongText(const SDChar* text, void* value) {
    constexpr bool kSigned = std::is_signed_v<Value>;
    const SDResult result = readSixteenUnits<kSigned>(
        text,
        [value](uint64_t magnitude, bool negative, bool usual) {
            return store<Value>(UsualDecimal{magnitude, negative, usual}, value);
        },
        [text, value] { return store<Value>(readTwoBlocks<kSigned>(text), value); });
    return result != kDeclined ? result : kPlain(text, value);
}

template <typename Value, Reading kPlain>
[[gnu::always_inline]] TAVSD_READS_WHOLE_BLOCKS inline SDResult readDecimal(const SDChar* text, void* value) {
    return readFirstBlock<std::is_signed_v<Value>>(
        text,
        [value](uint64_t magnitude, bool negative, bool usual) {
            return store<Value>(UsualDecimal{magnitude, negative, usual}, value);
        },
        [text, value] {
            const SDResult result = readLongText<Value, kPlain>(text, value);
            if (result == kDeclined) __builtin_unreachable();
            return result;
        });
}

}  // namespace

TAVSD_READS_WHOLE_BLOCKS UsualDecimal readUsualDecimal(const SDChar* text, bool signAllowed) {
    return signAllowed ? readUsual<true>(text) : readUsual<false>(text);
}

TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseInt32_sse2(const SDChar* text, void* value) {
    return readDecimal<int32_t, parseInt32_plain>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseInt16_sse2(const SDChar* text, void* value) {
    return readDecimal<int16_t, parseInt16_plain>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseInt8_sse2(const SDChar* text, void* value) {
    return readDecimal<int8_t, parseInt8_plain>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt32_sse2(const SDChar* text, void* value) {
    return readDecimal<uint32_t, parseUInt32_plain>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt16_sse2(const SDChar* text, void* value) {
    return readDecimal<uint16_t, parseUInt16_plain>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt8_sse2(const SDChar* text, void* value) {
    return readDecimal<uint8_t, parseUInt8_plain>(text, value);
}
TAVSD_LEVEL_SSE2_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseUInt64_sse2(const SDChar* text, void* value) {
    return readDecimal<uint64_t, parseUInt64_plain>(text, value);
}

#else

UsualDecimal readUsualDecimal(const SDChar*, bool) { return {0, false, false}; }

#endif

}  // namespace tavsd::internal
