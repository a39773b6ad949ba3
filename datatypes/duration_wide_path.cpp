// The wide reading of a duration text: a fixed amount of work per text and
// no branch on its shape, for the texts that documents hold, whose field
// sets and digit counts vary from one text to the next and would mislead a
// reading that branches on them.
//
// It takes [-]P, then plain digits before each designator (at most eight,
// none before "T"), in the order Y M D T H M S, the seconds with at most
// sixteen digits and perhaps one "." among them, nothing after the last
// designator: exactly the texts on which the plain reading converts every
// field to SD_OK without wrapping or the general real conversion. It
// declines everything else, and the plain reading parses that.
//
// The steps: the extent (aligned_blocks.h), then exactly the text's units
// in two masked loads, narrowed to bytes; one bit mask per kind of unit;
// the field set from the designators' masks, checked at once against the
// designator string that set must have (disorder, a repeated designator
// and a stray letter all fail that one compare); every digit run gathered
// right-aligned into a 64-bit lane of its own and all lanes converted
// together; the record's words put in place by one permute from a table
// per field set.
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
// A field set has one bit per designator, in the order the text must write
// them; "T" is one of them, though it sets no field.
enum FieldBit : unsigned { kYearsBit, kMonthsBit, kDaysBit, kTimeBit, kHoursBit, kMinutesBit, kSecondsBit };
constexpr unsigned kFieldBits = 7;
constexpr unsigned kFieldSets = 1u << kFieldBits;
constexpr char kDesignatorOrder[kFieldBits + 1] = "YMDTHMS";

// The designators of each set as the text writes them, first in the lowest
// byte, the rest of the word zero.
constexpr std::array<uint64_t, kFieldSets> kDesignatorStrings = [] {
    std::array<uint64_t, kFieldSets> strings{};
    for (unsigned set = 0; set < kFieldSets; ++set) {
        unsigned shift = 0;
        for (unsigned field = 0; field < kFieldBits; ++field) {
            if ((set & (1u << field)) == 0) continue;
            strings[set] |= uint64_t{static_cast<uint8_t>(kDesignatorOrder[field])} << shift;
            shift += 8;
        }
    }
    return strings;
}();

// The record's words, as the permute that builds them numbers its sources:
// dword 2k is the value of digit lane k (whose high dword, 2k + 1, is
// zero), and kOne picks the constant 1 of the second source.
constexpr uint8_t kZero = 1;
constexpr uint8_t kOne = 16;
// The word of each field's value in SDDuration (its flag is the word
// before); 0 for the fields without a number of their own.
constexpr uint8_t kValueWord[kFieldBits] = {2, 4, 6, 0, 8, 10, 0};
constexpr uint8_t kSecondsPresentWord = 11;

// For each field set, where each of the record's first sixteen words comes
// from: the designators' numbers are in the digit lanes in text order.
using WordSources = std::array<uint8_t, 16>;
constexpr std::array<WordSources, kFieldSets> kRecordSources = [] {
    std::array<WordSources, kFieldSets> sources{};
    for (unsigned set = 0; set < kFieldSets; ++set) {
        WordSources& words = sources[set];
        words.fill(kZero);
        uint8_t lane = 0;
        for (unsigned field = 0; field < kFieldBits; ++field) {
            if ((set & (1u << field)) == 0) continue;
            if (field == kSecondsBit) {
                words[kSecondsPresentWord] = kOne;
            } else if (field != kTimeBit) {
                words[kValueWord[field] - 1] = kOne;
                words[kValueWord[field]] = static_cast<uint8_t>(2 * lane);
            }
            ++lane;
        }
    }
    return sources;
}();

// ---- Constant vectors ----------------------------------------------------------

struct alignas(64) ByteVector {
    uint8_t bytes[64];
};

template <typename ByteOf>
constexpr ByteVector byteVector(ByteOf byteOf) {
    ByteVector vector{};
    for (unsigned i = 0; i < 64; ++i) vector.bytes[i] = static_cast<uint8_t>(byteOf(i));
    return vector;
}

// The low byte of each of 64 units held in two registers of 32.
constexpr ByteVector kLowBytes = byteVector([](unsigned i) { return 2 * i; });
constexpr ByteVector kPlaces = byteVector([](unsigned i) { return i; });

// Digit lanes: eight bytes each. Lanes 0 to 5 take the number before the
// designator of the same rank (the stop after "P" of rank lane + 1); lanes
// 6 and 7 the seconds' low and high eight digits.
constexpr unsigned kSecondsLanes = 6;
constexpr uint64_t kSecondsLaneBytes = ~uint64_t{0} << (8 * kSecondsLanes);
constexpr ByteVector kRunEndStops = byteVector([](unsigned i) { return i / 8 + 1; });
constexpr ByteVector kRunStartStops = byteVector([](unsigned i) { return i / 8; });
// From a run's end to the place of each byte of its lane: right-aligned,
// and the high lane of the seconds eight places further back.
constexpr ByteVector kRunOffsets = byteVector([](unsigned i) { return i % 8 - (i / 8 == 7 ? 16 : 8); });

// The longest number before each designator, by the designator's low six
// bits: plain integers to eight digits, none before "T"; the seconds, and
// the ranks beyond the last designator (zero bytes), are checked apart.
constexpr ByteVector kRunLimits = byteVector([](unsigned i) {
    switch (i) {
        case u'Y' & 63:
        case u'M' & 63:
        case u'D' & 63:
        case u'H' & 63: return 8;
        case u'T' & 63: return 0;
        default: return 0xFF;
    }
});
constexpr uint32_t kMostIntegerDigits = 8;
constexpr uint32_t kMostSecondsDigits = 2 * kMostIntegerDigits;

template <const ByteVector& kVector>
TAVSD_WIDE_TEXT_TARGET inline __m512i load() {
    return _mm512_load_si512(kVector.bytes);
}

TAVSD_WIDE_TEXT_TARGET inline __m512i broadcast(SDChar unit) { return _mm512_set1_epi8(static_cast<char>(unit)); }

// One bit for each byte that holds the unit.
TAVSD_WIDE_TEXT_TARGET inline uint64_t placesOf(__m512i bytes, SDChar unit) {
    return _mm512_cmpeq_epi8_mask(bytes, broadcast(unit));
}

// ---- The reading ---------------------------------------------------------------

TAVSD_WIDE_TEXT_TARGET TAVSD_READS_WHOLE_BLOCKS bool readUsualDuration(const SDChar* text, SDDuration* duration) {
    // The extent first; then only the text's own units are read.
    constexpr uint32_t kUnitsHeld = 64;
    const uint32_t length = boundedLength(text, kUnitsHeld);
    const uint64_t units = _bzhi_u64(~uint64_t{0}, length);
    const __m512i low = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(units), text);
    const __m512i high = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(units >> 32), text + 32);
    const __m512i notAscii = _mm512_set1_epi16(static_cast<short>(0xFF80));
    const uint64_t wide =
        _mm512_test_epi16_mask(low, notAscii) | uint64_t{_mm512_test_epi16_mask(high, notAscii)} << 32;
    const __m512i bytes = _mm512_permutex2var_epi8(low, load<kLowBytes>(), high);

    const uint64_t years = placesOf(bytes, u'Y');
    const uint64_t months = placesOf(bytes, u'M');  // and minutes
    const uint64_t days = placesOf(bytes, u'D');
    const uint64_t timeMark = placesOf(bytes, u'T');
    const uint64_t hours = placesOf(bytes, u'H');
    const uint64_t seconds = placesOf(bytes, u'S');
    const uint64_t point = placesOf(bytes, u'.');
    const uint64_t periodMark = placesOf(bytes, u'P');
    const uint64_t negative = placesOf(bytes, u'-') & 1;
    const uint64_t digits = _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, broadcast(u'0')), broadcast(9));
    const uint64_t designators = years | months | days | timeMark | hours | seconds;
    const uint64_t stops = designators | periodMark;

    // Nothing but these units, "P" right after the sign, a stop last, and
    // the point, if any, alone and inside the seconds.
    const uint64_t lastUnit = units ^ (units >> 1);
    bool usual = (length < kUnitsHeld) & (wide == 0) & ((digits | stops | point | negative) == units) &
                 (periodMark == negative + 1) & ((stops & lastUnit) != 0) & ((point & (point - 1)) == 0) &
                 ((point == 0) | ((seconds != 0) & (point > (stops & ~seconds))));

    // The first "M" gives months when no D, T or H comes before it, and any
    // other "M" gives minutes; the designator string then proves the order.
    const uint64_t monthsMark = _blsi_u64(months) & _blsmsk_u64(days | timeMark | hours);
    const uint64_t minutesMarks = months ^ monthsMark;
    const unsigned fieldSet = unsigned{years != 0} << kYearsBit | unsigned{monthsMark != 0} << kMonthsBit |
                              unsigned{days != 0} << kDaysBit | unsigned{timeMark != 0} << kTimeBit |
                              unsigned{hours != 0} << kHoursBit | unsigned{minutesMarks != 0} << kMinutesBit |
                              unsigned{seconds != 0} << kSecondsBit;
    const __m512i letters = _mm512_maskz_compress_epi8(designators, bytes);
    usual &= static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(letters))) ==
             kDesignatorStrings[fieldSet];

    // Without the point the seconds are one run of digits, and the places
    // of the stops before it do not move.
    const uint64_t kept = ~point;
    const __m512i digitValues = _mm512_sub_epi8(_mm512_maskz_compress_epi8(kept, bytes), broadcast(u'0'));
    const uint64_t keptStops = _pext_u64(stops, kept);
    const __m512i stopPlaces = _mm512_maskz_compress_epi8(keptStops, load<kPlaces>());
    const uint32_t secondsPlace = length - uint32_t{point != 0} - 1;  // of the "S", when there is one
    const auto secondsStart = static_cast<uint32_t>(64 - _lzcnt_u64(_bzhi_u64(keptStops, secondsPlace)));
    const uint32_t secondsDigits = secondsPlace - secondsStart;

    // Each integer's digits between two stops, at most kMostIntegerDigits.
    const __m128i firstStops = _mm512_castsi512_si128(stopPlaces);
    const __m128i runLengths =
        _mm_sub_epi8(_mm_sub_epi8(_mm_srli_si128(firstStops, 1), firstStops), _mm_set1_epi8(1));
    const __m128i runLimits = _mm512_castsi512_si128(_mm512_permutexvar_epi8(letters, load<kRunLimits>()));
    usual &= (_mm_cmpgt_epu8_mask(runLengths, runLimits) & 0x7F) == 0;

    // Every run right-aligned in its lane, the places before it zero.
    __m512i runEnds = _mm512_permutexvar_epi8(load<kRunEndStops>(), stopPlaces);
    runEnds = _mm512_mask_set1_epi8(runEnds, kSecondsLaneBytes, static_cast<char>(secondsPlace));
    __m512i runStops = _mm512_permutexvar_epi8(load<kRunStartStops>(), stopPlaces);
    runStops = _mm512_mask_set1_epi8(runStops, kSecondsLaneBytes, static_cast<char>(secondsStart - 1));
    const __m512i places = _mm512_add_epi8(runEnds, load<kRunOffsets>());
    const __mmask64 inRun = _mm512_cmpgt_epi8_mask(places, runStops);
    const __m512i runDigits = _mm512_maskz_permutexvar_epi8(inRun, places, digitValues);

    // Eight digits a lane: pairs, fours, then the lane's value.
    const __m512i pairs = _mm512_maddubs_epi16(runDigits, _mm512_set1_epi16(0x010A));
    const __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    const __m512i runs =
        _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)), _mm512_srli_epi64(fours, 32));

    // The seconds as the plain reading computes a plain decimal: all its
    // digits, exact below 2^53, over the exact power of ten of the fraction.
    const __m128i secondsRuns = _mm512_extracti64x2_epi64(runs, kSecondsLanes / 2);
    const bool hasSeconds = seconds != 0;
    const uint64_t secondsValue =
        static_cast<uint64_t>(_mm_extract_epi64(secondsRuns, 1)) * 100000000u +
        static_cast<uint64_t>(_mm_cvtsi128_si64(secondsRuns));
    usual &= (!hasSeconds) | ((secondsDigits - 1 < kMostSecondsDigits) & (secondsValue <= kLargestExactInteger));
    const auto pointPlace = static_cast<uint32_t>(_tzcnt_u64(point));
    uint32_t fractionDigits = point != 0 ? length - 2 - pointPlace : 0;
    fractionDigits = fractionDigits <= kMostSecondsDigits ? fractionDigits : 0;  // in the table when declined

    const __m512i sources =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kRecordSources[fieldSet].data())));
    const __m512i words = _mm512_permutex2var_epi32(runs, sources, _mm512_set1_epi32(1));
    if (!usual) return false;

    // Every byte of the record: the eleven words after the sign in the
    // first twelve, then the seconds.
    auto* record = reinterpret_cast<unsigned char*>(duration);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(record), _mm512_castsi512_si256(words));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(record + 32), _mm512_extracti32x4_epi32(words, 2));
    duration->negative = static_cast<int32_t>(negative);
    duration->seconds = static_cast<double>(hasSeconds ? secondsValue : 0) / kExactPowersOfTen[fractionDigits];
    return true;
}

}  // namespace

bool parseDurationWide(const SDChar* text, SDDuration* duration) { return readUsualDuration(text, duration); }

#else

bool parseDurationWide(const SDChar*, SDDuration*) { return false; }

#endif

}  // namespace tavsd
