// parseDateTime_avx512: the dateTime parser's AVX-512 reading.
//   Accepts: the layouts of parseDateTime_sse2 with a year of 1 to 8 digits.
//   Declines (kDeclined): every other text, among them texts of 48 units or
//     more.
//   Reads: aligned 64-byte blocks from the one that holds the first unit up
//     to the one that holds the terminator (at most three), never one past
//     it, and units of the text.
//   Agrees with: parseDateTime_plain: SD_OK and the same record, byte for
//     byte, padding included.
//   Example: u"12004-04-12T10:00:00Z" gives year 12004, UTC, and SD_OK (the
//     SSE2 reading declines it); u"2004-04-12 10:00:00" is declined.
//
// The dateTime parser's wide path, for processors with AVX-512 byte and word
// operations: the same texts as the SSE2 fast path (and years of 1 to 8
// digits), read, once the extent is known, in a fixed number of steps and
// one branch whatever the fraction's length or the timezone's form.
//
// The aligned 64-byte blocks that hold the text give its extent L, and two
// word permutes bring exactly its L units into two registers (the lanes past
// the text cleared; masked loads of the text cost more). The shape follows
// from L and three units at known places: the sign (the first unit), the
// first "-" of the date (which fixes every field up to the seconds), and the
// last unit and the sixth from the end (which tell "Z", an offset or no
// timezone, and so how long the fraction is). One byte permute then gathers
// every field's digits and every separator into fixed lanes; one compare of
// the digits against the shape's digit lanes and one of the separators
// against their expected units check the whole text; two multiply-adds give
// every field at once, laid out so that one permute of 32-bit lanes puts
// them where the record holds them, and the record is written with one
// store. The seconds stay exact: the two seconds' digits and the fraction
// padded to 13 digits make an integer below 2^53, and its one correctly
// rounded division by 10^13 (also exact) is the double nearest the decimal
// text, as the plain reading gives.
#include <cstddef>
#include <cstdint>

#include "datatypes/aligned_blocks.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"

#if TAVSD_BUILDS_AVX512_READINGS
#include <immintrin.h>
#endif

namespace tavsd::internal {

#if TAVSD_BUILDS_AVX512_READINGS

namespace {

// ---- Where the gathered bytes go ---------------------------------------------
// Each of the 64 byte lanes takes the text's unit at the first "-" of the
// date (d) plus an offset, or at the text's end (L) plus an offset. Lanes
// not used hold the "-" at d, which is neither a digit nor a separator
// looked for.
//
//   0-15   the seconds' two digits at lanes 1-2, the fraction's first 13
//          digits at 3-15 (lanes past the fraction's end are cleared)
//   24-31  the year's digits, the last at d - 1
//   34-35 month, 38-39 day, 42-43 hours, 46-47 minutes
//   50-51  the offset's hours, 54-55 its minutes (from the end)
//   56-61  "-" "T" ":" ":" "." and the offset's ":" (the last from the end)
// Lane 16 is the lane that an impossible shape marks as a digit place: it
// holds the "-", so the shape fails.
constexpr int kLaneCount = 64;
constexpr int kImpossibleLane = 16;

struct Lane {
    int lane;
    int offset;
    bool fromEnd;
};
constexpr Lane kGathered[] = {
    {1, 13, false},  {2, 14, false},  {3, 16, false},  {4, 17, false},  {5, 18, false},  {6, 19, false},
    {7, 20, false},  {8, 21, false},  {9, 22, false},  {10, 23, false}, {11, 24, false}, {12, 25, false},
    {13, 26, false}, {14, 27, false}, {15, 28, false}, {24, -8, false}, {25, -7, false}, {26, -6, false},
    {27, -5, false}, {28, -4, false}, {29, -3, false}, {30, -2, false}, {31, -1, false}, {34, 1, false},
    {35, 2, false},  {38, 4, false},  {39, 5, false},  {42, 7, false},  {43, 8, false},  {46, 10, false},
    {47, 11, false}, {50, -5, true},  {51, -4, true},  {54, -2, true},  {55, -1, true},  {56, 3, false},
    {57, 6, false},  {58, 9, false},  {59, 12, false}, {60, 15, false}, {61, -3, true},
};

// Byte indexes into the two registers of units: the low byte of unit p is
// byte 2p (d then added where counted from the "-"), and the text's last
// eight units are loaded into the top quarter of the second register, so
// that unit L + k (k from -8 to -1) is byte 128 + 2k.
struct GatherPlan {
    alignas(64) int8_t indexes[kLaneCount] = {};
    __mmask64 fromDash = 0;
};
constexpr GatherPlan makeGatherPlan() {
    GatherPlan plan;
    plan.fromDash = ~__mmask64{0};
    for (const Lane& lane : kGathered) {
        plan.indexes[lane.lane] = static_cast<int8_t>(lane.fromEnd ? 128 + 2 * lane.offset : 2 * lane.offset);
        if (lane.fromEnd) plan.fromDash &= ~(__mmask64{1} << lane.lane);
    }
    return plan;
}
constexpr GatherPlan kGatherPlan = makeGatherPlan();

constexpr uint64_t lanes(int first, int count) {
    return count == 0 ? 0 : ((count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1) << first);
}
constexpr uint64_t kFixedDigitLanes = lanes(1, 2) | lanes(34, 2) | lanes(38, 2) | lanes(42, 2) | lanes(46, 2);
constexpr uint64_t kFixedSeparatorLanes = lanes(56, 4);
constexpr uint64_t kDotLane = lanes(60, 1);
constexpr uint64_t kOffsetDigitLanes = lanes(50, 2) | lanes(54, 2);
constexpr uint64_t kOffsetColonLane = lanes(61, 1);
constexpr uint64_t kImpossible = lanes(kImpossibleLane, 1);

struct alignas(64) SeparatorUnits {
    char units[kLaneCount] = {};
};
constexpr SeparatorUnits makeSeparatorUnits() {
    SeparatorUnits expected;
    const char separators[] = "-T::.:";
    for (int i = 0; i < 6; ++i) expected.units[56 + i] = separators[i];
    return expected;
}
constexpr SeparatorUnits kSeparatorUnits = makeSeparatorUnits();

// ---- Shapes --------------------------------------------------------------------

// The year's digit lanes by the number of units before the date's first
// "-" (after the sign): 1 to 8 digits.
constexpr int kMostYearDigits = 8;
struct YearLanes {
    uint64_t digits[33] = {};  // by dash - sign: never more than 32
};
constexpr YearLanes makeYearLanes() {
    YearLanes table;
    for (int count = 0; count <= 32; ++count) {
        table.digits[count] = count >= 1 && count <= kMostYearDigits ? lanes(32 - count, count) : kImpossible;
    }
    return table;
}

// The lanes of what lies between the seconds and the timezone, by its
// length plus 15 (the units from the date's first "-" to the seconds' end),
// modulo 64: nothing, or "." and 0 to 13 digits. The fraction's digits and
// the seconds' two make an integer that a double holds exactly.
constexpr int kMostFractionDigits = 13;
constexpr int kDashToSecondsEnd = 15;
struct FractionLanes {
    uint64_t digits[64] = {};
    uint64_t separators[64] = {};
};
constexpr FractionLanes makeFractionLanes() {
    FractionLanes table;
    for (int index = 0; index < 64; ++index) {
        const int length = index - kDashToSecondsEnd;
        if (length == 0) continue;
        if (length > 0 && length - 1 <= kMostFractionDigits) {
            table.digits[index] = lanes(3, length - 1);
            table.separators[index] = kDotLane;
        } else {
            table.digits[index] = kImpossible;
        }
    }
    return table;
}

// The timezone's forms, by the class of the last unit and of the sixth from
// the end: none, "Z", "+hh:mm", "-hh:mm". Each carries the fixed lanes too,
// and the record's flag lanes that it sets (present 8, utc 9, negative 10).
struct ZoneForm {
    uint64_t digits;
    uint64_t separators;
    uint32_t flags;
    uint32_t length;
    uint64_t unused = 0;  // a power of two apart
};
// A class is the form's offset in bytes in its table.
enum ZoneClass : uint8_t { kNoZone = 0, kPlusOffset = 32, kMinusOffset = 64, kUtc = 128 };
constexpr uint32_t kPresentFlag = 1u << 8, kUtcFlag = 1u << 9, kNegativeOffsetFlag = 1u << 10;
struct alignas(64) ZoneForms {
    ZoneForm byClass[8];
};
static_assert(sizeof(ZoneForm) == kPlusOffset);
constexpr ZoneForms kZoneForms = {{
    {kFixedDigitLanes, kFixedSeparatorLanes, 0, 0},
    {kFixedDigitLanes | kOffsetDigitLanes, kFixedSeparatorLanes | kOffsetColonLane, kPresentFlag, 6},
    {kFixedDigitLanes | kOffsetDigitLanes, kFixedSeparatorLanes | kOffsetColonLane, kPresentFlag | kNegativeOffsetFlag,
     6},
    {kFixedDigitLanes, kFixedSeparatorLanes, 0, 0},  // not a class
    {kFixedDigitLanes, kFixedSeparatorLanes, kPresentFlag | kUtcFlag, 1},
    {kFixedDigitLanes, kFixedSeparatorLanes, kPresentFlag | kUtcFlag, 1},
    {kFixedDigitLanes, kFixedSeparatorLanes, kPresentFlag | kUtcFlag, 1},
    {kFixedDigitLanes, kFixedSeparatorLanes, kPresentFlag | kUtcFlag, 1},
}};

// The digit and separator lanes of every shape, by the timezone's class and
// the units from the date's first "-" to the end, modulo 64: the zone's and
// the fraction's lanes joined ahead, so that the shape is one load away
// from the class.
struct ShapeLanes {
    uint64_t digits;
    uint64_t separators;
};
constexpr int kClassCount = 8;
struct alignas(64) Shapes {
    ShapeLanes byClassAndLength[kClassCount][64] = {};
};
static_assert(sizeof(ShapeLanes) * 64 == 32 * kPlusOffset, "a class's shapes lie at 32 times its offset");
constexpr Shapes makeShapes() {
    Shapes shapes;
    const FractionLanes fractions = makeFractionLanes();
    for (int form = 0; form < kClassCount; ++form) {
        const ZoneForm& zone = kZoneForms.byClass[form];
        for (uint32_t index = 0; index < 64; ++index) {
            const uint32_t fraction = (index - zone.length) & 63;
            shapes.byClassAndLength[form][index] = {zone.digits | fractions.digits[fraction],
                                                    zone.separators | fractions.separators[fraction]};
        }
    }
    return shapes;
}

// Classes by a unit's low byte (a unit whose high byte is set fails the
// text anyway): the last unit is "Z" or not, the sixth from the end an
// offset's sign or not.
struct UnitClasses {
    uint8_t last[256] = {};
    uint8_t sixthFromEnd[256] = {};
};
constexpr UnitClasses makeUnitClasses() {
    UnitClasses classes;
    classes.last[uint8_t{'Z'}] = kUtc;
    classes.sixthFromEnd[uint8_t{'+'}] = kPlusOffset;
    classes.sixthFromEnd[uint8_t{'-'}] = kMinusOffset;
    return classes;
}

// ---- From digits to the record ---------------------------------------------------
// After the pairs (x10 + x1) and the quadruples (x100 + x1), 32-bit lane k
// holds the number of byte lanes 4k to 4k+3: lanes 0-3 the seconds' four
// quadruples, 6-7 the year's halves, 8-11 month, day, hours, minutes, 12-13
// the offset's hours and minutes, 14 zero. The halves then join (x10^4 +
// x1) in a second register: its lane 5 is the year, its first 64-bit lane
// the seconds' two halves of eight digits.
constexpr int kZeroLane = 14;
constexpr int kJoined = 16;  // a lane of the second register
// The record's 32-bit words but the seconds', which are stored apart.
constexpr __mmask16 kRecordWordsButSeconds = 0x3F3F;
static_assert(sizeof(SDDateTime) == 14 * 4 && offsetof(SDDateTime, time) + offsetof(SDClockTime, seconds) == 6 * 4,
              "the record's lanes");
constexpr double kFractionScale = 1e13;  // 10^kMostFractionDigits, exact

constexpr uint32_t kShortest = 19;  // YYYY-MM-DDThh:mm:ss
constexpr uint32_t kLongest = 48;   // past every accepted text (at most 44 units)

// ---- The constants, in one block ---------------------------------------------------
// Read through a pointer that the compiler cannot see through: GCC 12
// otherwise rebuilds each repeated constant from a general register (two
// instructions, one of them a transfer to the vector side) where one memory
// operand does.
template <typename Unit>
struct alignas(64) Repeated {
    Unit units[64 / sizeof(Unit)];
};
template <typename Unit>
constexpr Repeated<Unit> repeated(Unit unit) {
    Repeated<Unit> vector{};
    for (Unit& each : vector.units) each = unit;
    return vector;
}
struct alignas(64) Constants {
    GatherPlan gatherPlan = kGatherPlan;
    SeparatorUnits separatorUnits = kSeparatorUnits;
    Repeated<uint16_t> dashUnits = repeated<uint16_t>(u'-');
    Repeated<uint16_t> unitPlaces = [] {
        Repeated<uint16_t> places{};
        for (uint16_t i = 0; i < 32; ++i) places.units[i] = i;
        return places;
    }();
    Repeated<uint16_t> beyondAscii = repeated<uint16_t>(0xFF80);
    Repeated<uint8_t> zeroDigit = repeated<uint8_t>('0');
    Repeated<uint8_t> nine = repeated<uint8_t>(9);
    Repeated<uint16_t> tensAndOnes = repeated<uint16_t>(0x010A);
    Repeated<uint32_t> hundredsAndOnes = repeated<uint32_t>(0x00010064);
    Repeated<uint32_t> tenThousandsAndOnes = repeated<uint32_t>(0x00012710);
    Repeated<uint32_t> ones = repeated<uint32_t>(1);
    alignas(64) int32_t recordLanes[16] = {
        kZeroLane, kJoined + 5, 8,         9,
        10,        11,          kZeroLane, kZeroLane,  // negative, year, month, day, hours, minutes, seconds
        kZeroLane, kZeroLane,   kZeroLane, 12,
        13,        kZeroLane,   kZeroLane, kZeroLane};  // present, utc, negative, hours, minutes
    alignas(16) uint64_t tenToTheEighth[2] = {100000000, 100000000};
    double fractionScale = kFractionScale;
    __mmask16 recordWordsButSeconds = kRecordWordsButSeconds;
    // The shapes' tables, here too so that each is one addressing mode away.
    ZoneForms zoneForms = kZoneForms;
    UnitClasses unitClasses = makeUnitClasses();
    Shapes shapes = makeShapes();
    YearLanes yearLanes = makeYearLanes();
};
constexpr Constants kConstants;

TAVSD_LEVEL_AVX512_TARGET inline const Constants& opaqueConstants() {
    const Constants* constants = &kConstants;
    asm("" : "+r"(constants));
    return *constants;
}
template <typename Unit>
TAVSD_LEVEL_AVX512_TARGET inline __m512i load(const Unit& vector) {
    return _mm512_load_si512(&vector);
}
TAVSD_LEVEL_AVX512_TARGET inline __mmask64 loadMask(const __mmask64& mask) {
    return _load_mask64(const_cast<__mmask64*>(&mask));
}
TAVSD_LEVEL_AVX512_TARGET inline __mmask16 loadMask(const __mmask16& mask) {
    return _load_mask16(const_cast<__mmask16*>(&mask));
}

// ---- The text's units -------------------------------------------------------------
// The text's extent and units from aligned 64-byte blocks: the one that
// holds its first unit, which may be read whole, then the next ones only
// while the text goes on into them; three hold every text read here.
struct TextUnits {
    uint32_t length;  // kLongest for a text of kLongest units or more
    uint32_t dashes;  // units 0-31 that are "-", past the text too
    __m512i low;      // units 0-31, none past the text
    __m512i high;     // units 32-63, none past the text
};

[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS inline TextUnits unitsOf(
    const SDChar* text, const Constants& constants) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    const auto* const block = reinterpret_cast<const SDChar*>(address & ~uintptr_t{63});
    const auto offset = static_cast<uint32_t>(address & 63) / 2;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i first = _mm512_load_si512(block);
    __m512i second = first;
    __m512i third = first;
    uint64_t zeros = _cvtmask32_u32(_mm512_cmpeq_epi16_mask(first, zero));
    uint32_t length;
    if ((zeros >> offset) != 0) {
        length = static_cast<uint32_t>(_tzcnt_u64(zeros >> offset));
    } else {
        second = _mm512_load_si512(block + 32);
        zeros |= uint64_t{_cvtmask32_u32(_mm512_cmpeq_epi16_mask(second, zero))} << 32;
        if ((zeros >> offset) != 0) {
            length = static_cast<uint32_t>(_tzcnt_u64(zeros >> offset));
        } else {
            third = _mm512_load_si512(block + 64);
            const uint32_t thirdZeros = _cvtmask32_u32(_mm512_cmpeq_epi16_mask(third, zero));
            length = thirdZeros != 0 ? 64 - offset + _tzcnt_u32(thirdZeros) : kLongest;
        }
    }
    if (length > kLongest) length = kLongest;
    // From the blocks as read, not from the cleared units, so that the
    // date's "-" is known as early as the extent; a "-" past the text gives
    // a year too long for any shape.
    const __m512i dash = load(constants.dashUnits);
    const uint64_t dashes = (uint64_t{_cvtmask32_u32(_mm512_cmpeq_epi16_mask(first, dash))} |
                             uint64_t{_cvtmask32_u32(_mm512_cmpeq_epi16_mask(second, dash))} << 32) >>
                            offset;
    const __mmask64 inText = _cvtu64_mask64(_bzhi_u64(~uint64_t{0}, length));
    const __m512i places = _mm512_add_epi16(load(constants.unitPlaces), _mm512_set1_epi16(static_cast<short>(offset)));
    return {
        length, static_cast<uint32_t>(dashes),
        _mm512_maskz_permutex2var_epi16(static_cast<__mmask32>(inText), first, places, second),
        _mm512_maskz_permutex2var_epi16(static_cast<__mmask32>(_kshiftri_mask64(inText, 32)), second, places, third)};
}

}  // namespace

TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseDateTime_avx512(const SDChar* text, void* dateTime) {
    auto* value = static_cast<SDDateTime*>(dateTime);
    // Not aligned as SDChar text must be: the blocks would split its units.
    if ((reinterpret_cast<uintptr_t>(text) & 1) != 0) return kDeclined;
    const Constants& constants = opaqueConstants();
    const TextUnits units = unitsOf(text, constants);
    const uint32_t length = units.length;
    if (length < kShortest || length >= kLongest) return kDeclined;

    // The text's units, and nothing past them; its last eight units again
    // where the second register's units 56-63 would be, past every text read
    // here.
    const __m512i low = units.low;
    const __m512i high =
        _mm512_inserti32x4(units.high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 8)), 3);
    const __mmask32 beyondAscii = _mm512_test_epi16_mask(_mm512_or_si512(low, high), load(constants.beyondAscii));

    // The shape.
    const uint32_t negative = text[0] == u'-';
    const uint32_t dash = _tzcnt_u32(units.dashes & ~1u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const uint32_t zoneClass = constants.unitClasses.last[bytes[2 * (length - 1)]] +
                               constants.unitClasses.sixthFromEnd[bytes[2 * (length - 6)]];
    const ZoneForm& zone =
        *reinterpret_cast<const ZoneForm*>(reinterpret_cast<const char*>(constants.zoneForms.byClass) + zoneClass);
    const ShapeLanes& shape =
        *reinterpret_cast<const ShapeLanes*>(reinterpret_cast<const char*>(constants.shapes.byClassAndLength) +
                                             32 * zoneClass + sizeof(ShapeLanes) * ((length - dash) & 63));
    const uint64_t digitLanes = shape.digits | constants.yearLanes.digits[dash - negative];
    const uint64_t separatorLanes = shape.separators;

    // Every field's units at fixed lanes, checked at once.
    const __m512i indexes = load(constants.gatherPlan.indexes);
    const __m512i positions = _mm512_mask_add_epi8(indexes, loadMask(constants.gatherPlan.fromDash), indexes,
                                                   _mm512_set1_epi8(static_cast<char>(2 * dash)));
    const __m512i gathered = _mm512_permutex2var_epi8(low, positions, high);
    const __m512i digits = _mm512_maskz_sub_epi8(digitLanes, gathered, load(constants.zeroDigit));
    const __mmask64 wrong =
        _kor_mask64(_mm512_cmpgt_epu8_mask(digits, load(constants.nine)),
                    _mm512_mask_cmpneq_epi8_mask(separatorLanes, gathered, load(constants.separatorUnits)));
    if (!_kortestz_mask64_u8(wrong, beyondAscii)) return kDeclined;

    // The fields.
    const __m512i pairs = _mm512_maddubs_epi16(digits, load(constants.tensAndOnes));
    const __m512i quadruples = _mm512_madd_epi16(pairs, load(constants.hundredsAndOnes));
    const __m512i joined =
        _mm512_madd_epi16(_mm512_packus_epi32(quadruples, quadruples), load(constants.tenThousandsAndOnes));
    // The low quarter as a plain view (GCC 12's cast intrinsic warns).
    using Words64 = long long __attribute__((vector_size(64)));
    const auto halves = static_cast<__m128i>(__builtin_shufflevector(Words64(joined), Words64(joined), 0, 1));
    const __m128i secondsDigits =
        _mm_add_epi64(_mm_mul_epu32(halves, _mm_load_si128(reinterpret_cast<const __m128i*>(constants.tenToTheEighth))),
                      _mm_srli_epi64(halves, 32));
    const __m128d seconds = _mm_div_sd(_mm_cvtepi64_pd(secondsDigits), _mm_load_sd(&constants.fractionScale));

    __m512i record = _mm512_permutex2var_epi32(quadruples, load(constants.recordLanes), joined);
    record = _mm512_mask_mov_epi32(record, static_cast<__mmask16>(zone.flags | negative), load(constants.ones));
    _mm512_mask_storeu_epi32(value, loadMask(constants.recordWordsButSeconds), record);
    _mm_store_sd(&value->time.seconds, seconds);
    return SD_OK;
}

#endif

}  // namespace tavsd::internal
