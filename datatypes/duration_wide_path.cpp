// The wide reading of a duration text: a fixed amount of work per text and
// no branch on its shape, for the texts that documents hold, whose field
// sets and digit counts vary from one text to the next and would mislead a
// reading that branches on them.
//
// It takes [-]P, then plain digits before each designator (at most eight,
// none before "T"), in the order Y M D T H M S, the seconds with at most
// sixteen digits and perhaps one "." among them, nothing after the last
// designator: texts on which the plain reading converts every field to
// SD_OK without wrapping and without the general real conversion. It
// declines everything else, which the plain reading then parses.
//
// The steps: the extent (aligned_blocks.h), then exactly the text's units
// in two masked loads, narrowed to bytes; a class per byte from one table,
// and from the classes a bit mask of the designators and one of the point;
// the designators gathered into one word, which names the field set and
// must equal that set's designator string (disorder, a repeated designator
// and more stops than a duration holds all fail that one compare); every
// field's digits gathered right-aligned into a 64-bit lane of its own, at
// places that the field set's table gives, and all lanes converted at once;
// the record's words put in place by one permute.
#include <array>
#include <cstdint>

#include "datatypes/aligned_blocks.h"
#include "datatypes/cpu_features.h"
#include "datatypes/duration_parsers.h"
#include "datatypes/powers_of_ten.h"

#if TAVSD_HAS_WIDE_TEXT_TARGET
#include <immintrin.h>
#endif

// GCC 12 takes the deliberately undefined registers inside several AVX-512
// intrinsics for uninitialised values (fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace tavsd {

#if TAVSD_HAS_WIDE_TEXT_TARGET

namespace {

// ---- Field sets ----------------------------------------------------------------
// One bit per designator, in the order the text must write them; "T" is one
// of them, though it sets no field. A set's designator string is "P" and its
// designators in that order, first in the lowest byte of a word.
constexpr unsigned kFieldBits = 7;
constexpr unsigned kFieldSets = 1u << kFieldBits;
constexpr char kDesignatorOrder[kFieldBits + 1] = "YMDTHMS";
constexpr unsigned kTimeBit = 3;
constexpr unsigned kSecondsBit = 6;

constexpr uint64_t designatorString(unsigned set) {
    uint64_t string = 'P';
    unsigned shift = 8;
    for (unsigned field = 0; field < kFieldBits; ++field) {
        if ((set & (1u << field)) == 0) continue;
        string |= uint64_t{static_cast<uint8_t>(kDesignatorOrder[field])} << shift;
        shift += 8;
    }
    return string;
}

// The set that the plain reading finds in a designator string: each
// designator tried once, in order, against the next letter. Two sets write
// the same string ("PM" is months, never minutes); this picks the one read.
constexpr unsigned setRead(uint64_t string) {
    unsigned set = 0;
    string >>= 8;
    for (unsigned field = 0; field < kFieldBits; ++field) {
        if ((string & 0xFF) != static_cast<uint8_t>(kDesignatorOrder[field])) continue;
        set |= 1u << field;
        string >>= 8;
    }
    return set;
}

// Every designator string goes to a slot of its own under one multiply:
// the slot names its set, and the string itself is compared after.
constexpr unsigned kSlotBits = 10;
constexpr unsigned slotOf(uint64_t string, uint64_t multiplier) {
    return static_cast<unsigned>((string * multiplier) >> (64 - kSlotBits));
}

constexpr uint64_t findMultiplier() {
    for (uint64_t k = 1;; ++k) {
        const uint64_t multiplier = 0x9E3779B97F4A7C15u * k | 1;
        bool taken[1u << kSlotBits] = {};
        bool distinct = true;
        for (unsigned set = 0; set < kFieldSets && distinct; ++set) {
            if (setRead(designatorString(set)) != set) continue;  // the same string as another set
            bool& slot = taken[slotOf(designatorString(set), multiplier)];
            distinct = !slot;
            slot = true;
        }
        if (distinct) return multiplier;
    }
}
constexpr uint64_t kSlotMultiplier = findMultiplier();

// Unused slots name set 0, whose string ("P") has a slot of its own, so a
// string that falls there fails the compare.
constexpr std::array<uint8_t, 1u << kSlotBits> kSetOfSlot = [] {
    std::array<uint8_t, 1u << kSlotBits> sets{};
    for (unsigned set = 0; set < kFieldSets; ++set) {
        if (setRead(designatorString(set)) == set) sets[slotOf(designatorString(set), kSlotMultiplier)] = static_cast<uint8_t>(set);
    }
    return sets;
}();

// ---- Digit lanes ---------------------------------------------------------------
// Eight lanes of eight bytes, one per field: years, months, days, hours,
// minutes, the "T" (whose run must be empty), and the seconds' low and
// high eight digits. Each lane holds the digits that end at a stop (the
// "P" is stop 0, each designator the next), right-aligned.
constexpr unsigned kLanes = 8;
constexpr unsigned kSecondsLowLane = 6;
constexpr unsigned kSecondsHighLane = 7;
constexpr unsigned kLaneOfField[kFieldBits] = {0, 1, 2, 5, 3, 4, kSecondsLowLane};
constexpr int kMostIntegerDigits = 8;
constexpr int kMostSecondsDigits = 2 * kMostIntegerDigits;
constexpr int kMostDigitsOfLane[kLanes] = {kMostIntegerDigits, kMostIntegerDigits, kMostIntegerDigits,
                                           kMostIntegerDigits, kMostIntegerDigits, 0,
                                           kMostSecondsDigits, kMostSecondsDigits};

// What a field set fixes: its string, the stop that ends each lane's digits
// (bytes 0-7) and the stop before them (bytes 8-15), the record's words it
// sets, and whether the seconds close it.
struct alignas(32) FieldSetLayout {
    uint64_t string;
    uint8_t stops[2 * kLanes];
    uint16_t words;
    uint16_t hasSeconds;
};

// The record's words, as SDDuration orders them after the sign: a flag,
// then the value of years, months, days, hours and minutes, then the flag
// of the seconds.
constexpr unsigned kFlagWordOfField[kFieldBits] = {1, 3, 5, 0, 7, 9, 11};

constexpr std::array<FieldSetLayout, kFieldSets> kLayouts = [] {
    std::array<FieldSetLayout, kFieldSets> layouts{};
    for (unsigned set = 0; set < kFieldSets; ++set) {
        FieldSetLayout& layout = layouts[set];
        layout.string = designatorString(set);
        uint8_t stop = 0;
        for (unsigned field = 0; field < kFieldBits; ++field) {
            if ((set & (1u << field)) == 0) continue;
            ++stop;
            const unsigned lane = kLaneOfField[field];
            layout.stops[lane] = stop;
            layout.stops[kLanes + lane] = static_cast<uint8_t>(stop - 1);
            if (field == kSecondsBit) {
                layout.stops[kSecondsHighLane] = stop;
                layout.stops[kLanes + kSecondsHighLane] = static_cast<uint8_t>(stop - 1);
            }
            if (field == kTimeBit) continue;
            layout.words = static_cast<uint16_t>(layout.words | 1u << kFlagWordOfField[field]);
            if (field != kSecondsBit) layout.words = static_cast<uint16_t>(layout.words | 2u << kFlagWordOfField[field]);
        }
        layout.hasSeconds = (set >> kSecondsBit) & 1;
    }
    return layouts;
}();

// ---- Constant vectors ----------------------------------------------------------

struct alignas(64) Bytes64 {
    uint8_t bytes[64];
};

template <typename ByteAt>
constexpr Bytes64 bytes64(ByteAt byteAt) {
    Bytes64 vector{};
    for (unsigned i = 0; i < 64; ++i) vector.bytes[i] = static_cast<uint8_t>(byteAt(i));
    return vector;
}

// Classes of ASCII units: digits, the designators and the point. "P" and
// a leading "-" are tested apart, at the only places they may stand.
constexpr uint8_t kDigitClass = 1;
constexpr uint8_t kDesignatorClass = 2;
constexpr uint8_t kPointClass = 4;
constexpr uint8_t classOf(unsigned unit) {
    if (unit >= '0' && unit <= '9') return kDigitClass;
    if (unit == '.') return kPointClass;
    for (const char designator : kDesignatorOrder) {
        if (designator != 0 && unit == static_cast<unsigned>(designator)) return kDesignatorClass;
    }
    return 0;
}
constexpr Bytes64 kClassesLow = bytes64([](unsigned i) { return classOf(i); });
constexpr Bytes64 kClassesHigh = bytes64([](unsigned i) { return classOf(64 + i); });

constexpr Bytes64 kPlaces = bytes64([](unsigned i) { return i; });
// Lane by lane: the byte of its ending stop's place, and of the one before.
constexpr Bytes64 kLaneEnd = bytes64([](unsigned i) { return i / 8; });
constexpr Bytes64 kLaneStart = bytes64([](unsigned i) { return kLanes + i / 8; });
// From a run's end to each byte's place, right-aligned; the seconds' high
// lane eight places further back.
constexpr Bytes64 kRunOffsets = bytes64([](unsigned i) { return static_cast<int>(i % 8) - (i / 8 == kSecondsHighLane ? 16 : 8); });
// A lane's end minus its start, at most its digits plus one.
constexpr Bytes64 kLaneSpans = bytes64([](unsigned i) { return kMostDigitsOfLane[i / 8] + 1; });

// Record words from the converted lanes (dword 2k is lane k; its high
// dword, 2k + 1, is zero) and a vector of ones (16 on).
constexpr unsigned kOne = 16;
struct alignas(64) Words16 {
    uint32_t words[16];
};
constexpr Words16 kWordSources = {{0, kOne, 0, kOne, 2, kOne, 4, kOne, 6, kOne, 8, kOne, 0, 0, 0, 0}};

template <const Bytes64& kVector>
TAVSD_WIDE_TEXT_TARGET inline __m512i load() {
    return _mm512_load_si512(kVector.bytes);
}

TAVSD_WIDE_TEXT_TARGET inline __m512i bytesOf(char unit) { return _mm512_set1_epi8(unit); }

// ---- The reading ---------------------------------------------------------------

TAVSD_WIDE_TEXT_TARGET TAVSD_READS_WHOLE_BLOCKS bool readUsualDuration(const SDChar* text, SDDuration* duration) {
    // A sign, then the "P"; the first unit is never past the terminator,
    // the second not when the first is a sign.
    const uint32_t negative = text[0] == u'-';
    bool usual = text[negative] == u'P';

    // The extent first; then only the text's own units are read.
    constexpr uint32_t kUnitsHeld = 64;
    const uint32_t length = boundedLength(text, kUnitsHeld);
    const uint64_t units = _bzhi_u64(~uint64_t{0}, length);
    const __m512i low = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(units), text);
    const __m512i high = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(units >> 32), text + 32);
    // To bytes, in order; a unit above 0x7F becomes a byte of no class.
    const __m512i bytes = _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                                   _mm512_packus_epi16(low, high));
    const __m512i classes = _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(bytes), load<kClassesLow>(),
                                                           bytes, load<kClassesHigh>());
    const uint64_t classified = _mm512_test_epi8_mask(classes, classes);
    const uint64_t point = _mm512_test_epi8_mask(classes, _mm512_set1_epi8(kPointClass));
    const uint64_t stops = _mm512_test_epi8_mask(classes, _mm512_set1_epi8(kDesignatorClass)) | uint64_t{1} << negative;

    // Nothing else, a stop last, no more stops than a duration has.
    const uint64_t lastUnit = units ^ (units >> 1);
    usual &= (length < kUnitsHeld) & ((classified | ((uint64_t{2} << negative) - 1)) == units) &
             ((stops & lastUnit) != 0) & (static_cast<unsigned>(_mm_popcnt_u64(stops)) <= 1 + kFieldBits);

    // The stops' letters name the field set, and must be its string.
    const __m512i letters = _mm512_maskz_compress_epi8(stops, bytes);
    const auto string = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(letters)));
    const FieldSetLayout& layout = kLayouts[kSetOfSlot[slotOf(string, kSlotMultiplier)]];
    usual &= string == layout.string;
    // One point at most, among the seconds' digits.
    usual &= ((point & (point - 1)) == 0) & ((point == 0) | ((layout.hasSeconds != 0) & (point > (stops ^ lastUnit))));

    // Without the point the seconds' digits are one run, and the stops
    // before it keep their places.
    const uint64_t kept = ~point;
    const __m512i digitValues = _mm512_sub_epi8(_mm512_maskz_compress_epi8(kept, bytes), bytesOf('0'));
    const __m512i stopPlaces = _mm512_maskz_compress_epi8(_pext_u64(stops, kept), load<kPlaces>());

    // Each lane's run: the places between its two stops.
    const __m512i laneStops = _mm512_zextsi128_si512(_mm_load_si128(reinterpret_cast<const __m128i*>(layout.stops)));
    const __m512i runStops = _mm512_permutexvar_epi8(laneStops, stopPlaces);
    const __m512i ends = _mm512_permutexvar_epi8(load<kLaneEnd>(), runStops);
    const __m512i starts = _mm512_permutexvar_epi8(load<kLaneStart>(), runStops);
    usual &= _mm512_cmpgt_epi8_mask(_mm512_sub_epi8(ends, starts), load<kLaneSpans>()) == 0;
    const __m512i places = _mm512_add_epi8(ends, load<kRunOffsets>());
    const __m512i runDigits = _mm512_maskz_permutexvar_epi8(_mm512_cmpgt_epi8_mask(places, starts), places, digitValues);

    // Eight digits a lane: pairs, fours, then the lane's value.
    const __m512i pairs = _mm512_maddubs_epi16(runDigits, _mm512_set1_epi16(0x010A));
    const __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    const __m512i runs =
        _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)), _mm512_srli_epi64(fours, 32));

    // The seconds as the plain reading computes a plain decimal: all its
    // digits, exact up to 2^53, over the exact power of ten of the fraction.
    const __m128i secondsLanes = _mm512_extracti64x2_epi64(runs, kSecondsLowLane / 2);
    const uint64_t secondsDigits = static_cast<uint64_t>(_mm_extract_epi64(secondsLanes, 1)) * 100000000u +
                                   static_cast<uint64_t>(_mm_cvtsi128_si64(secondsLanes));
    usual &= secondsDigits <= kLargestExactInteger;
    const auto pointPlace = static_cast<uint32_t>(_tzcnt_u64(point));
    uint32_t fractionDigits = point != 0 ? length - 2 - pointPlace : 0;
    fractionDigits = fractionDigits <= kMostSecondsDigits ? fractionDigits : 0;  // within the table when declined

    const __m512i words = _mm512_maskz_permutex2var_epi32(layout.words, runs, _mm512_load_si512(kWordSources.words),
                                                          _mm512_set1_epi32(1));
    if (!usual) return false;

    // Every byte of the record: the twelve words, then the seconds.
    auto* record = reinterpret_cast<unsigned char*>(duration);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(record), _mm512_castsi512_si256(words));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(record + 32), _mm512_extracti32x4_epi32(words, 2));
    duration->negative = static_cast<int32_t>(negative);
    duration->seconds = static_cast<double>(secondsDigits) / kExactPowersOfTen[fractionDigits];
    return true;
}

}  // namespace

bool parseDurationWide(const SDChar* text, SDDuration* duration) { return readUsualDuration(text, duration); }

#else

bool parseDurationWide(const SDChar*, SDDuration*) { return false; }

#endif

}  // namespace tavsd
