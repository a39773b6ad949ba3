// parseDateTime_sse2: the dateTime parser's SSE2 reading.
//   Accepts: [-]YYYY-MM-DDThh:mm:ss, then nothing or "." and 1 to 13 digits,
//     then nothing, "Z" or "+hh:mm" / "-hh:mm"; a year of exactly 4 digits.
//   Declines (kDeclined): every other text, among them longer years, 14 or
//     more fraction digits and texts of 48 units or more.
//   Reads: aligned blocks up to the one that holds the terminator to find
//     the extent (boundedLength), then units inside the text only.
//   Agrees with: parseDateTime_plain: SD_OK and the same record, byte for
//     byte, padding included.
//   Example: u"2004-04-12T10:00:00.5-05:00" gives 2004-04-12, 10:00:00.5,
//     offset -05:00 and SD_OK; u"2004-04-12T10:00" is declined.
//
// The fast path of the dateTime parser, for texts laid out as documents
// write them: [-]YYYY-MM-DDThh:mm:ss, then perhaps "." and 1 to 13 digits,
// then "Z", an offset "+hh:mm" / "-hh:mm" or nothing. It finds the text's
// extent first (aligned_blocks.h), so that every later read stays inside
// the text; then it checks and converts the fixed fields eight units at a
// time, and picks the timezone's form and the fraction's length from the
// end of the text by arithmetic: the forms that real data mixes cost no
// branch that depends on them. Any other text is declined, and the parser
// reads it the plain way; both give the same record and result.
#include <bit>
#include <cstdint>

#include "datatypes/aligned_blocks.h"
#include "datatypes/converters.h"
#include "datatypes/powers_of_ten.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_SSE2_READINGS

namespace {

// Eight units of a text that the caller knows to hold them.
__m128i load8(const SDChar* units) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units)); }

constexpr __m128i units8(short a, short b, short c, short d, short e, short f, short g, short h) {
    return __m128i{static_cast<long long>(uint64_t(uint16_t(a)) | uint64_t(uint16_t(b)) << 16 |
                                          uint64_t(uint16_t(c)) << 32 | uint64_t(uint16_t(d)) << 48),
                   static_cast<long long>(uint64_t(uint16_t(e)) | uint64_t(uint16_t(f)) << 16 |
                                          uint64_t(uint16_t(g)) << 32 | uint64_t(uint16_t(h)) << 48)};
}

// Eight units against a layout: `expected` holds "0" where a digit goes
// and the unit itself elsewhere, `range` 9 for a digit, 0 for a fixed unit
// and 0xFFFF for a unit not looked at. Gives the units minus `expected`
// (digit values where digits go) and whether every unit fits.
struct Checked8 {
    __m128i values;
    bool fits;
};
[[gnu::always_inline]] inline Checked8 check8(__m128i units, __m128i expected, __m128i range) {
    const __m128i values = _mm_sub_epi16(units, expected);
    const __m128i beyond = _mm_subs_epu16(values, range);
    return {values, _mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) == 0xFFFF};
}

int32_t lane32(__m128i v, int lane) {
    switch (lane) {
        case 0: return _mm_cvtsi128_si32(v);
        case 1: return _mm_cvtsi128_si32(_mm_srli_si128(v, 4));
        case 2: return _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
        default: return _mm_cvtsi128_si32(_mm_srli_si128(v, 12));
    }
}

// "YYYY-MM-" "DDThh:mm" and "hh:mm:ss" from the first unit after the sign
// (the third overlaps the second, to reach the seconds).
constexpr __m128i kDateExpected = units8('0', '0', '0', '0', '-', '0', '0', '-');
constexpr __m128i kDateRange = units8(9, 9, 9, 9, 0, 9, 9, 0);
constexpr __m128i kDayExpected = units8('0', '0', 'T', '0', '0', ':', '0', '0');
constexpr __m128i kDayRange = units8(9, 9, 0, 9, 9, 0, 9, 9);
constexpr __m128i kClockExpected = units8('0', '0', ':', '0', '0', ':', '0', '0');
constexpr __m128i kClockRange = units8(9, 9, 0, 9, 9, 0, 9, 9);
// The last eight units of a text that ends in an offset: "?? ?shh:mm".
constexpr __m128i kOffsetExpected = units8(0, 0, 0, '0', '0', ':', '0', '0');
constexpr __m128i kOffsetRange = units8(-1, -1, -1, 9, 9, 0, 9, 9);
constexpr uint32_t kClockEnd = 19;  // after "ss"
// A fraction's digits and the seconds' two must make an exact double.
constexpr uint32_t kMostFractionDigits = 13;

// The value of the digits in the last `count` (0 to 16) of the sixteen
// units that end at `end` (the lanes kept by the masks from
// kLaneMaskSteps + count), and whether they all are digits.
struct Digits16 {
    uint64_t value;
    bool allDigits;
};
[[gnu::always_inline]] inline Digits16 lastDigits(const SDChar* end, uint32_t count) {
    const __m128i zeroUnit = _mm_set1_epi16('0');
    const __m128i nine = _mm_set1_epi16(9);
    const __m128i high = _mm_and_si128(_mm_sub_epi16(load8(end - 16), zeroUnit), load8(kLaneMaskSteps + count));
    const __m128i low = _mm_and_si128(_mm_sub_epi16(load8(end - 8), zeroUnit), load8(kLaneMaskSteps + count + 8));
    const bool allDigits =
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(_mm_subs_epu16(high, nine), _mm_subs_epu16(low, nine)),
                                          _mm_setzero_si128())) == 0xFFFF;
    // Pairs, then groups of four, then of eight.
    const __m128i tens = _mm_set1_epi32(0x0001000A);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(high, tens), _mm_madd_epi16(low, tens));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i octets = _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set1_epi32(0x00012710));
    return {static_cast<uint64_t>(lane32(octets, 0)) * 100000000u + static_cast<uint64_t>(lane32(octets, 1)),
            allDigits};
}

}  // namespace

TAVSD_LEVEL_SSE2_TARGET SDResult parseDateTime_sse2(const SDChar* text, void* record) {
    auto* value = static_cast<SDDateTime*>(record);
    const uint32_t p = *text == u'-' ? 1 : 0;
    // The extent first: every later read stays inside the text.
    constexpr uint32_t kLongest = 48;
    const uint32_t length = boundedLength(text, kLongest);
    if (length == kLongest || length < p + kClockEnd) return kDeclined;
    const SDChar* const start = text + p;
    const SDChar* const end = text + length;

    const Checked8 date = check8(load8(start), kDateExpected, kDateRange);
    const Checked8 day = check8(load8(start + 8), kDayExpected, kDayRange);
    const Checked8 clock = check8(load8(start + 11), kClockExpected, kClockRange);
    bool usual = date.fits & day.fits & clock.fits;

    // The timezone: "Z" at the end, an offset of six units at the end, or
    // none; between it and the seconds, nothing or "." and digits.
    const bool isUtc = end[-1] == u'Z';
    const Checked8 offset = check8(load8(end - 8), kOffsetExpected, kOffsetRange);
    const bool isOffset =
        !isUtc & (length >= p + kClockEnd + 6) & offset.fits & ((end[-6] == u'+') | (end[-6] == u'-'));
    // Chosen by arithmetic: the form of the timezone is what real data
    // mixes, and a branch on it would be mispredicted.
    const SDChar* const zone = end - (uint32_t{isUtc} + 6 * uint32_t{isOffset});
    const SDChar* const clockEnd = start + kClockEnd;
    uint32_t fractionDigits = zone > clockEnd ? static_cast<uint32_t>(zone - clockEnd - 1) : 0;
    usual &= (zone == clockEnd) | ((*clockEnd == u'.') & (fractionDigits <= kMostFractionDigits));
    if (fractionDigits > kMostFractionDigits) fractionDigits = 0;
    const Digits16 fraction = lastDigits(zone, fractionDigits);
    if (!(usual & fraction.allDigits)) return kDeclined;

    // Year and month, day, hours and minutes, the seconds' two digits.
    const __m128i dateParts = _mm_madd_epi16(date.values, units8(1000, 100, 10, 1, 0, 10, 1, 0));
    const __m128i dateSums = _mm_add_epi32(dateParts, _mm_shuffle_epi32(dateParts, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128i dayParts = _mm_madd_epi16(day.values, units8(10, 1, 0, 10, 1, 0, 10, 1));
    const __m128i clockParts = _mm_madd_epi16(clock.values, units8(0, 0, 0, 0, 0, 0, 10, 1));
    const __m128i offsetParts = _mm_madd_epi16(offset.values, units8(0, 0, 0, 10, 1, 0, 10, 1));

    const auto wholeSeconds = static_cast<uint64_t>(lane32(clockParts, 3));
    // Below 2^53: a signed conversion, which needs no test of the top bit.
    const auto secondsDigits = static_cast<int64_t>(wholeSeconds * kPowersOfTen[fractionDigits] + fraction.value);
    const int32_t offsetMask = -int32_t{isOffset};
    // Cleared first, padding included, as the plain reading leaves it.
    *value = SDDateTime{};
    value->negative = static_cast<int32_t>(p);
    value->date = {lane32(dateSums, 0), lane32(dateSums, 2), lane32(dayParts, 0)};
    value->time.hours = lane32(dayParts, 1) + lane32(dayParts, 2);
    value->time.minutes = lane32(dayParts, 3);
    value->time.seconds = static_cast<double>(secondsDigits) / kExactPowersOfTen[fractionDigits];
    value->timeZone = {zone != end, isUtc, isOffset & (end[-6] == u'-'),
                       (lane32(offsetParts, 1) + lane32(offsetParts, 2)) & offsetMask,
                       lane32(offsetParts, 3) & offsetMask};
    return SD_OK;
}

#endif

}  // namespace tavsd::internal
