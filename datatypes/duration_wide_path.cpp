// parseDuration_avx512: the duration parser's AVX-512 reading.
//   Accepts: [-]P, then up to 8 plain digits before each of Y M D H M (in
//     that order, "T" before the time's fields), the seconds with at most 16
//     digits and perhaps one ".", nothing after the last designator; a text
//     of at most 63 units.
//   Declines (kDeclined): every other text, and those whose seconds'
//     digits make 2^53 or more.
//   Reads: aligned 64-byte blocks from the one that holds the first unit
//     up to the one that holds the terminator (at most three), never one
//     past it.
//   Agrees with: parseDuration_plain: SD_OK and the same record, byte for
//     byte.
//   Example: u"P1Y2M3DT4H5M6.5S" gives each field and SD_OK;
//     u"P123456789D" (nine digits) is declined.
// parseDurationOrPlain_avx512: the same with the plain reading behind it,
//   which the converter calls at this level; it never declines.
//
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
// Short texts, the commonest in documents, are read apart first (see
// "Short texts" below): one field, or two fields or seconds with a
// fraction, by its form (the text's word with its digits as "0", one
// hashed compare); a short text of no such form is read as the longer
// ones. For the longer texts, the steps: the units from
// the aligned 64-byte blocks that also told where the text ends (a branch
// or two that agree with the choice of reading, and no load that waits for
// a compare), as bytes, and a class per byte from one table, as bit masks;
// the stops' letters gathered into one word, which names the field set
// through one multiply and must equal that set's designator string
// (disorder, a repeated designator and a stray letter all fail that one
// compare); the digits alone gathered, each field's run of them
// right-aligned in a 64-bit lane of its own, and all lanes converted at
// once; the record's words put in place by one permute from the set's table.
#include <array>
#include <cstdint>

#include "datatypes/aligned_blocks.h"
#include "datatypes/powers_of_ten.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"
#include "datatypes/wide_intrinsics.h"

namespace tavsd::internal {

#if TAVSD_BUILDS_AVX512_READINGS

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

// The first multiplier of the golden-ratio family under which each key that
// forEachKey hands over takes a slot of its own. forEachKey stops when its
// `take` returns false (a key met a taken slot): a compiler bounds the work
// of a constant's evaluation.
template <typename ForEachKey>
constexpr uint64_t partingMultiplier(ForEachKey forEachKey) {
    for (uint64_t k = 1;; ++k) {
        const uint64_t multiplier = 0x9E3779B97F4A7C15u * k | 1;
        bool taken[1u << kSlotBits] = {};
        bool distinct = true;
        forEachKey([&](uint64_t key) {
            bool& slot = taken[slotOf(key, multiplier)];
            distinct = !slot;
            slot = true;
            return distinct;
        });
        if (distinct) return multiplier;
    }
}

constexpr uint64_t kSlotMultiplier = partingMultiplier([](auto take) {
    for (unsigned set = 0; set < kFieldSets; ++set) {
        // A set whose string is another's has no slot of its own.
        if (setRead(designatorString(set)) == set && !take(designatorString(set))) return;
    }
});

// Unused slots name set 0, whose string ("P") has a slot of its own, so a
// string that falls there fails the compare.
constexpr std::array<uint8_t, 1u << kSlotBits> kSetOfSlot = [] {
    std::array<uint8_t, 1u << kSlotBits> sets{};
    for (unsigned set = 0; set < kFieldSets; ++set) {
        if (setRead(designatorString(set)) == set)
            sets[slotOf(designatorString(set), kSlotMultiplier)] = static_cast<uint8_t>(set);
    }
    return sets;
}();

// ---- Digit lanes ---------------------------------------------------------------
// Eight lanes of eight bytes. Lanes 0 to 5 take the digits before the
// designators of rank 1 to 6 ("P" is stop 0), in text order; lanes 6 and 7
// the seconds' low and high eight digits, which always end the text. Each
// lane holds its digits right-aligned, the bytes before them zero.
constexpr unsigned kLanes = 8;
constexpr unsigned kRankedLanes = 6;
constexpr unsigned kSecondsLowLane = 6;
constexpr unsigned kSecondsHighLane = 7;
constexpr int8_t kMostIntegerDigits = 8;
constexpr int8_t kMostSecondsDigits = 2 * kMostIntegerDigits;
constexpr int8_t kUnlimited = 127;

// What a field set fixes: its string; where each of the record's words
// comes from (dword 2k of the converted lanes is lane k, whose high dword
// 2k + 1 is zero; kOne picks a vector of ones); and the most digits before
// each of its designators, by rank.
constexpr uint8_t kZero = 1;
constexpr uint8_t kOne = 16;
struct alignas(32) FieldSetLayout {
    uint64_t string;
    uint8_t wordSources[16];
    int8_t mostDigits[kLanes];
};

// The record's words, as SDDuration orders them after the sign: a flag,
// then the value of years, months, days, hours and minutes; then the flag
// of the seconds.
constexpr unsigned kFlagWordOfField[kFieldBits] = {1, 3, 5, 0, 7, 9, 11};

constexpr std::array<FieldSetLayout, kFieldSets> kLayouts = [] {
    std::array<FieldSetLayout, kFieldSets> layouts{};
    for (unsigned set = 0; set < kFieldSets; ++set) {
        FieldSetLayout& layout = layouts[set];
        layout.string = designatorString(set);
        for (uint8_t& source : layout.wordSources) source = kZero;
        for (int8_t& most : layout.mostDigits) most = kUnlimited;
        unsigned lane = 0;
        for (unsigned field = 0; field < kFieldBits; ++field) {
            if ((set & (1u << field)) == 0) continue;
            const unsigned flagWord = kFlagWordOfField[field];
            if (field == kSecondsBit) {
                layout.wordSources[flagWord] = kOne;  // its digits have lanes of their own
            } else if (field == kTimeBit) {
                layout.mostDigits[lane] = 0;
            } else {
                layout.wordSources[flagWord] = kOne;
                layout.wordSources[flagWord + 1] = static_cast<uint8_t>(2 * lane);
                layout.mostDigits[lane] = kMostIntegerDigits;
            }
            ++lane;
        }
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

// Classes of ASCII units: digits, the stops ("P" and the designators; "P"
// and the seconds' "S" also a class of their own) and the point. A leading
// "-" has none and is allowed apart, at the only place it may stand.
constexpr uint8_t kDigitClass = 1;
constexpr uint8_t kStopClass = 2;
constexpr uint8_t kPointClass = 4;
constexpr uint8_t kSecondsClass = 8;
constexpr uint8_t kPeriodClass = 16;
constexpr uint8_t kTimeClass = 32;
constexpr uint8_t classOf(unsigned unit) {
    if (unit >= '0' && unit <= '9') return kDigitClass;
    if (unit == '.') return kPointClass;
    if (unit == 'P') return kStopClass | kPeriodClass;
    if (unit == 'S') return kStopClass | kSecondsClass;
    if (unit == 'T') return kStopClass | kTimeClass;
    for (const char designator : kDesignatorOrder) {
        if (designator != 0 && unit == static_cast<unsigned>(designator)) return kStopClass;
    }
    return 0;
}
constexpr Bytes64 kClassesLow = bytes64([](unsigned i) { return classOf(i); });
constexpr Bytes64 kClassesHigh = bytes64([](unsigned i) { return classOf(64 + i); });

constexpr Bytes64 kByteHighBit = bytes64([](unsigned) { return 0x80; });
// The class bits, and the digits' zero.
constexpr Bytes64 kDigitClasses = bytes64([](unsigned) { return kDigitClass; });
constexpr Bytes64 kPointClasses = bytes64([](unsigned) { return kPointClass; });
constexpr Bytes64 kSecondsClasses = bytes64([](unsigned) { return kSecondsClass; });
constexpr Bytes64 kStopClasses = bytes64([](unsigned) { return kStopClass; });
constexpr Bytes64 kPeriodClasses = bytes64([](unsigned) { return kPeriodClass; });
constexpr Bytes64 kDigitZeros = bytes64([](unsigned) { return '0'; });
// Each place, less the sign's unit when there is one.
constexpr std::array<Bytes64, 2> kPlacesAfterSign = {bytes64([](unsigned i) { return i; }),
                                                     bytes64([](unsigned i) { return i + 1; })};
// Lane by lane: the rank of the stop that ends its digits, and of the one
// before.
constexpr Bytes64 kLaneEndRanks = bytes64([](unsigned i) { return i / 8 + 1; });
constexpr Bytes64 kLaneStartRanks = bytes64([](unsigned i) { return i / 8; });
constexpr uint64_t kSecondsLaneBytes = ~uint64_t{0} << (8 * kSecondsLowLane);
// From a run's end to each byte's place, right-aligned; the seconds' high
// lane eight places further back.
constexpr Bytes64 kRunOffsets =
    bytes64([](unsigned i) { return static_cast<int>(i % 8) - (i / 8 == kSecondsHighLane ? 16 : 8); });

// 10^n for a fraction of n digits; the entries past the longest fraction
// taken only keep a declined text's index in the table.
constexpr std::array<double, 32> kFractionScales = [] {
    std::array<double, 32> scales{};
    for (unsigned n = 0; n < scales.size(); ++n) scales[n] = n <= kMostSecondsDigits ? kExactPowersOfTen[n] : 1.0;
    return scales;
}();

struct alignas(64) Words16 {
    uint32_t words[16];
};
constexpr Words16 kOnes = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};

TAVSD_LEVEL_AVX512_TARGET inline __m512i load(const Bytes64& vector) { return _mm512_load_si512(vector.bytes); }
TAVSD_LEVEL_AVX512_TARGET inline __m512i load(const Words16& vector) { return _mm512_load_si512(vector.words); }

// All bits up to the highest one set in x; all bits when none is.
TAVSD_LEVEL_AVX512_TARGET inline uint64_t upToHighest(uint64_t x) { return ~uint64_t{0} >> (_lzcnt_u64(x) & 63); }

// ---- Short texts ---------------------------------------------------------------
// A text of at most eight units (PT1H, P1D, -P7D, PT1H30M, PT0.5S) is read
// from the aligned 64-byte block that holds its first unit, which may be
// read whole: it is the block of the terminator or one before it. Its low
// bytes make one 64-bit word, which is read by its form (below); a text of
// another form goes on to the reading of the longer texts, kept out of
// this path so that its registers and code stay off the common texts.
constexpr unsigned kShortUnits = 8;
constexpr uint32_t kShortTerminators = (2u << kShortUnits) - 1;  // a terminator at place 0 to 8
constexpr Bytes64 kUnitLowBytes = bytes64([](unsigned i) { return 2 * i; });

// ---- One field ------------------------------------------------------------------
// Most short texts are one field of plain digits: [-]P, perhaps "T", one to
// six digits and their designator (PT1H, P1D, PT30M, -P7D). Such a text,
// in one word with each digit made "0", is its form: one word that tells
// the sign, "T", the digit count and the designator at once. Every form the plain reading reads as one field has a slot of its
// own under one multiply, and a text is read when its form equals that of
// its slot: one compare, with no branch on the designator or the digits.

// The form of a text of `length` units (at most eight) whose low bytes
// are `text`: its bytes from the lowest of the word up, zeros above the
// last, each digit as "0". A text's units are never zero, so its form
// tells its length too.
constexpr uint64_t formOf(const char* text, unsigned length) {
    uint64_t form = 0;
    for (unsigned i = 0; i < length; ++i) {
        const auto unit = static_cast<unsigned char>(text[i]);
        form |= uint64_t{unit >= '0' && unit <= '9' ? static_cast<unsigned char>('0') : unit} << (8 * i);
    }
    return form;
}

constexpr unsigned kSecondsFlagWord = 11;

// A one-field form and what it sets: the record's byte of its field's
// flag (the value's word follows), the sign, and the bits of the value
// that the seconds take (all of them when the field is the seconds, none
// otherwise).
struct alignas(16) OneFieldRead {
    uint64_t form;
    uint32_t secondsMask;
    uint8_t flagByte;
    uint8_t negative;
};

constexpr OneFieldRead oneFieldRead(uint64_t form, unsigned flagWord, unsigned negative) {
    return {form, flagWord == kSecondsFlagWord ? ~uint32_t{0} : 0, static_cast<uint8_t>(4 * flagWord),
            static_cast<uint8_t>(negative)};
}

// A designator of the short forms: its letter, whether "T" stands before
// it, and the record's word of its field's flag.
struct Designator {
    char letter;
    bool time;
    uint8_t flagWord;
};
// The fields in the order a text writes them ("M" months before "T",
// minutes after it).
constexpr Designator kFieldDesignators[] = {{'Y', false, 1}, {'M', false, 3}, {'D', false, 5},
                                            {'H', true, 7},  {'M', true, 9},  {'S', true, 11}};
// A field alone that the plain reading also takes with no "T" before it.
constexpr Designator kUntimedAloneDesignators[] = {{'H', false, 7}, {'S', false, 11}};

// Each one-field form the plain reading reads: the sign, "T" or none, one
// to six digits and a designator that may stand there, in at most eight
// units.
template <typename Take>
constexpr void forEachOneFieldForm(Take take) {
    Designator designators[std::size(kFieldDesignators) + std::size(kUntimedAloneDesignators)] = {};
    unsigned designatorCount = 0;
    for (const Designator& designator : kFieldDesignators) designators[designatorCount++] = designator;
    for (const Designator& designator : kUntimedAloneDesignators) designators[designatorCount++] = designator;
    for (const unsigned negative : {0u, 1u}) {
        for (const Designator& designator : designators) {
            const unsigned prefix = negative + 1 + (designator.time ? 1 : 0);
            for (unsigned count = 1; prefix + count + 1 <= kShortUnits; ++count) {
                char text[kShortUnits] = {};
                unsigned length = 0;
                if (negative != 0) text[length++] = '-';
                text[length++] = 'P';
                if (designator.time) text[length++] = 'T';
                for (unsigned digit = 0; digit < count; ++digit) text[length++] = '0';
                text[length++] = designator.letter;
                take(oneFieldRead(formOf(text, length), designator.flagWord, negative));
            }
        }
    }
}

constexpr unsigned kOneFieldFormCount = [] {
    unsigned count = 0;
    forEachOneFieldForm([&](const OneFieldRead&) { ++count; });
    return count;
}();
constexpr std::array<OneFieldRead, kOneFieldFormCount> kOneFieldFormList = [] {
    std::array<OneFieldRead, kOneFieldFormCount> list{};
    unsigned i = 0;
    forEachOneFieldForm([&](const OneFieldRead& read) { list[i++] = read; });
    return list;
}();

// The forms take slots of kSlotBits, enough that a multiplier that parts
// them is found in a few dozen tries (a compiler bounds the work of a
// constant's evaluation).
constexpr uint64_t kFormMultiplier = partingMultiplier([](auto take) {
    for (const OneFieldRead& read : kOneFieldFormList) {
        if (!take(read.form)) return;
    }
});

// Slots that no form takes hold the form ~0, that of no text (every byte
// of a form is below 0x80).
constexpr std::array<OneFieldRead, 1u << kSlotBits> kOneFieldForms = [] {
    std::array<OneFieldRead, 1u << kSlotBits> forms{};
    for (OneFieldRead& read : forms) read.form = ~uint64_t{0};
    for (const OneFieldRead& read : kOneFieldFormList) forms[slotOf(read.form, kFormMultiplier)] = read;
    return forms;
}();

// A word stored at any byte of the record. A store of the register: a
// local's address taken here would be marked by a sanitizer's build even
// in the readings it leaves out, and the marks would outlive their frame.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline void storeWord(unsigned char* at, uint64_t word) {
    _mm_storeu_si64(at, _mm_cvtsi64_si128(static_cast<long long>(word)));
}

// Every byte of the record zero.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline void clearRecord(SDDuration* duration) {
    static_assert(sizeof(SDDuration) >= 32 && sizeof(SDDuration) <= 64);
    auto* record = reinterpret_cast<unsigned char*>(duration);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(record), _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(record + sizeof(SDDuration) - 32), _mm256_setzero_si256());
}

// The value of eight digits, the first in the lowest byte.
inline uint64_t eightDigits(uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    digits = ((digits & 0x00FF00FF00FF00FFu) * (1 + (uint64_t{100} << 16))) >> 16;
    return ((digits & 0x0000FFFF0000FFFFu) * (1 + (uint64_t{10000} << 32))) >> 32;
}

// ---- Two fields, or a fraction ------------------------------------------------
// The short texts that are not one field of plain digits are mostly two
// fields (PT1H30M, P1DT12H) or whole and fractional seconds (PT0.5S). They
// are read by their form too, from a table of their own, looked at only
// after the one-field form declines: the slot tells where the first run of
// digits ends and where the second run (and its point) lies, so each run is
// one `eightDigits`. The table is not perfect: a form whose slot a shorter
// form took is left to the reading of the longer texts.
struct TwoFieldRead {
    uint64_t form;
    uint8_t firstShift;     // ends the first run's digits at the top byte
    uint8_t secondStart;    // the second run's lowest byte, digits shifted past the designator
    uint8_t point;          // the point's byte there; 0 when there is none
    uint8_t firstFlagWord;  // the second's when there is no first field
    uint8_t secondFlagWord;
    uint8_t negative;
    uint8_t fractionDigits;
};

template <typename Take>
constexpr void forEachTwoFieldForm(Take take) {
    constexpr unsigned kCount = sizeof kFieldDesignators / sizeof kFieldDesignators[0];
    // Shorter texts first: they take the slots a longer one would share.
    for (unsigned length = 5; length <= kShortUnits; ++length) {
        for (const unsigned negative : {0u, 1u}) {
            // A pair of fields (first < second), or the seconds alone
            // (first == kCount) with a fraction.
            for (unsigned first = 0; first <= kCount; ++first) {
                for (unsigned second = first == kCount ? kCount - 1 : first + 1; second < kCount; ++second) {
                    const bool alone = first == kCount;
                    const bool seconds = second == kCount - 1;
                    for (unsigned firstDigits = alone ? 0 : 1; firstDigits <= (alone ? 0 : 6); ++firstDigits) {
                        for (unsigned secondDigits = 1; secondDigits <= 6; ++secondDigits) {
                            // The point after `whole` of the second run's
                            // digits; none when `whole` is the run.
                            for (unsigned whole = seconds ? 1 : secondDigits; whole <= secondDigits; ++whole) {
                                const bool pointed = whole < secondDigits;
                                if (alone && !pointed) continue;
                                char text[32] = {};  // room for every count tried
                                unsigned at = 0;
                                if (negative != 0) text[at++] = '-';
                                text[at++] = 'P';
                                const bool firstTime = !alone && kFieldDesignators[first].time;
                                if (firstTime || alone) text[at++] = 'T';
                                unsigned firstStop = 0;
                                if (!alone) {
                                    for (unsigned digit = 0; digit < firstDigits; ++digit) text[at++] = '0';
                                    firstStop = at;
                                    text[at++] = kFieldDesignators[first].letter;
                                    if (!firstTime && kFieldDesignators[second].time) text[at++] = 'T';
                                }
                                const unsigned secondFrom = at;
                                unsigned pointAt = 0;
                                for (unsigned digit = 0; digit < secondDigits; ++digit) {
                                    if (pointed && digit == whole) {
                                        pointAt = at;
                                        text[at++] = '.';
                                    }
                                    text[at++] = '0';
                                }
                                text[at++] = kFieldDesignators[second].letter;
                                if (at != length) continue;
                                // Places in the word: unit i of the text is
                                // byte 8 - length + i; shifted past the
                                // designator, one byte higher.
                                const unsigned base = 8 - length;
                                TwoFieldRead read{};
                                read.form = formOf(text, length);
                                read.firstShift = static_cast<uint8_t>(alone ? 0 : 64 - 8 * (base + firstStop));
                                read.secondStart = static_cast<uint8_t>(base + secondFrom + 1);
                                read.point = static_cast<uint8_t>(pointed ? base + pointAt + 1 : 0);
                                read.secondFlagWord = kFieldDesignators[second].flagWord;
                                read.firstFlagWord = alone ? read.secondFlagWord : kFieldDesignators[first].flagWord;
                                read.negative = static_cast<uint8_t>(negative);
                                read.fractionDigits = static_cast<uint8_t>(secondDigits - whole);
                                take(read);
                            }
                        }
                    }
                }
            }
        }
    }
}

constexpr unsigned kTwoFieldSlotBits = 12;
constexpr unsigned twoFieldSlotOf(uint64_t form) {
    return static_cast<unsigned>((form * kFormMultiplier) >> (64 - kTwoFieldSlotBits));
}

// Slots that no form takes hold the form ~0, that of no text.
constexpr std::array<TwoFieldRead, 1u << kTwoFieldSlotBits> kTwoFieldForms = [] {
    std::array<TwoFieldRead, 1u << kTwoFieldSlotBits> forms{};
    for (TwoFieldRead& read : forms) read.form = ~uint64_t{0};
    forEachTwoFieldForm([&](const TwoFieldRead& read) {
        TwoFieldRead& slot = forms[twoFieldSlotOf(read.form)];
        if (slot.form == ~uint64_t{0}) slot = read;
    });
    return forms;
}();

// The text whose form is `form`, of `length` units, with its digits'
// values in their places (zero elsewhere in the text) in `digits`.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline SDResult readTwoFields(SDDuration* duration, uint64_t form,
                                                                               uint64_t digits, uint32_t length) {
    const TwoFieldRead& read = kTwoFieldForms[twoFieldSlotOf(form)];
    if (form != read.form) return kDeclined;
    // The table's places: the text's last unit in the top byte.
    const uint64_t placed = digits << ((64 - 8 * length) & 63);
    const uint64_t first = eightDigits(placed << read.firstShift);
    // The second run ends at the top byte; the digits below its point move
    // up one byte, over the point's.
    const uint64_t shifted = placed << 8;
    const uint64_t above = ~uint64_t{0} << (8 * (read.point != 0 ? read.point + 1 : read.secondStart));
    const uint64_t below = _bzhi_u64(~uint64_t{0} << (8 * read.secondStart), 8 * read.point);
    const uint64_t second = eightDigits((shifted & above) | (shifted & below) << 8);
    clearRecord(duration);
    duration->negative = read.negative;
    auto* record = reinterpret_cast<unsigned char*>(duration);
    const uint64_t firstWords = 1 | first << 32;
    storeWord(record + 4 * read.firstFlagWord, firstWords);
    const uint64_t secondWords = 1 | second << 32;
    storeWord(record + 4 * read.secondFlagWord, secondWords);
    // The seconds' word pair ends in the double's first half: written after.
    const double seconds = static_cast<double>(second) / kFractionScales[read.fractionDigits];
    duration->seconds = read.secondFlagWord == kSecondsFlagWord ? seconds : 0.0;
    return SD_OK;
}

// The text of `length` units (at most eight) whose low bytes are the low
// eight of `text`, each unit above 0x7F as 0x80, by its form: one field
// first, the commonest, then two. No form holds a byte above 0x7F, so a
// text with such a unit has none of them.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline SDResult readByForm(SDDuration* duration, __m128i text,
                                                                            uint32_t length) {
    const __m128i lessZero = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __mmask16 digitBytes = _mm_cmple_epu8_mask(lessZero, _mm_set1_epi8(9));
    // Past the text, the bytes of what follows it: off the form; the
    // digits' shifts below push them out.
    const uint64_t form =
        _bzhi_u64(static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_mask_blend_epi8(digitBytes, text, _mm_set1_epi8('0')))),
                  8 * length);
    const auto digits = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_maskz_mov_epi8(digitBytes, lessZero)));
    const OneFieldRead& read = kOneFieldForms[slotOf(form, kFormMultiplier)];
    if (form != read.form) return readTwoFields(duration, form, digits, length);

    // The digits end below the designator, the text's last unit: moved up
    // to end in the top byte.
    const uint64_t value = eightDigits(digits << ((72 - 8 * length) & 63));
    clearRecord(duration);
    duration->negative = read.negative;
    const uint64_t flagAndValue = 1 | value << 32;
    storeWord(reinterpret_cast<unsigned char*>(duration) + read.flagByte, flagAndValue);
    // The seconds' word pair ends in the double's first half: written after.
    duration->seconds = static_cast<double>(static_cast<uint32_t>(value) & read.secondsMask);
    return SD_OK;
}

// A text whose low bytes from the first unit on are `lowBytes` (each unit
// above 0x7F as 0x80), with the terminators from that unit on as bits, a
// terminator at place 8 or below.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline SDResult readShortText(SDDuration* duration, __m512i lowBytes,
                                                                               uint64_t terminators) {
    return readByForm(duration, _mm512_castsi512_si128(lowBytes), static_cast<uint32_t>(_tzcnt_u64(terminators)));
}

}  // namespace

// ---- The reading ---------------------------------------------------------------

namespace {
// A text that goes on past its ninth unit, in the aligned 64-byte blocks
// `first`, `second` and `third` from its unit `offset` of `first` on.
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline SDResult readLongText(const SDChar* text, SDDuration* duration,
                                                                              uint32_t offset, __m512i first,
                                                                              __m512i second, __m512i third);
}  // namespace

namespace {

// What the reading does with a text that the block of its first unit does
// not settle: reads on, or hands it whole to the reading and then the
// plain one (a tail call, so that the short texts' path keeps no frame for
// the longer texts' registers).
enum class Rest { readOn, handOn };

// The whole reading, then the plain one.
constexpr Reading kReadThenPlain =
    detail::fastOrPlain_avx512<parseDuration_avx512, parseDuration_plain, const SDChar*, void*>;

// The reading, whose texts' commonest are short and end in the aligned
// 64-byte block of their first unit.
template <Rest kRest>
[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline SDResult readDuration(const SDChar* text, void* value) {
    auto* duration = static_cast<SDDuration*>(value);
    const auto address = reinterpret_cast<uintptr_t>(text);
    if ((address & 1) != 0) {
        if constexpr (kRest == Rest::handOn) return kReadThenPlain(text, value);
        return kDeclined;
    }
    // The aligned 64-byte block of the first unit, which may be read whole,
    // then the next ones only while the text goes on into them; where the
    // terminator lies chooses the reading. (Branches: a load of the next
    // block at an address chosen by arithmetic, or a masked one, waits for
    // the compare and costs the short texts more than the mispredictions.)
    const auto* const block = reinterpret_cast<const SDChar*>(address & ~uintptr_t{63});
    const auto offset = static_cast<uint32_t>(address & 63) / 2;
    const __m512i zero = _mm512_setzero_si512();
    // Units above 0x7F as 0x80, whose low byte then stands for them.
    const __m512i asciiCap = _mm512_set1_epi16(0x80);
    const __m512i lowBytesFrom = _mm512_add_epi8(load(kUnitLowBytes), _mm512_set1_epi8(static_cast<char>(2 * offset)));
    const __m512i first = _mm512_load_si512(block);
    const uint64_t firstZeros = _cvtmask32_u32(_mm512_cmpeq_epi16_mask(first, zero));
    uint64_t terminators = firstZeros >> offset;
    if ((terminators & kShortTerminators) != 0) [[likely]] {
        const SDResult result = readShortText(
            duration, _mm512_permutexvar_epi8(lowBytesFrom, _mm512_min_epu16(first, asciiCap)), terminators);
        if (result != kDeclined) [[likely]]
            return result;
    }
    if constexpr (kRest == Rest::handOn) {
        return kReadThenPlain(text, value);
    } else {
        if (terminators != 0) return readLongText(text, duration, offset, first, first, first);
        const __m512i second = _mm512_load_si512(block + 32);
        terminators = (firstZeros | uint64_t{_cvtmask32_u32(_mm512_cmpeq_epi16_mask(second, zero))} << 32) >> offset;
        if ((terminators & kShortTerminators) != 0) {
            const SDResult result =
                readShortText(duration,
                              _mm512_permutex2var_epi8(_mm512_min_epu16(first, asciiCap), lowBytesFrom,
                                                       _mm512_min_epu16(second, asciiCap)),
                              terminators);
            if (result != kDeclined) return result;
        }
        if (terminators != 0) return readLongText(text, duration, offset, first, second, second);
        // Texts of up to 63 units: the terminator before the third block's
        // unit `offset`.
        const __m512i third = _mm512_load_si512(block + 64);
        if ((_cvtmask32_u32(_mm512_cmpeq_epi16_mask(third, zero)) & _bzhi_u32(~0u, offset)) == 0) return kDeclined;
        return readLongText(text, duration, offset, first, second, third);
    }
}

}  // namespace

TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseDuration_avx512(const SDChar* text, void* value) {
    return readDuration<Rest::readOn>(text, value);
}

// The texts that the first block does not settle take the whole reading
// again, then the plain one: a short text there is rare (one of no form,
// or one that goes on into the next block).
TAVSD_LEVEL_AVX512_TARGET TAVSD_READS_WHOLE_BLOCKS SDResult parseDurationOrPlain_avx512(const SDChar* text,
                                                                                        void* value) {
    return readDuration<Rest::handOn>(text, value);
}

// ---- Longer texts --------------------------------------------------------------

namespace {

[[gnu::always_inline]] TAVSD_LEVEL_AVX512_TARGET inline SDResult readLongText(const SDChar* text, SDDuration* duration,
                                                                              uint32_t offset, __m512i first,
                                                                              __m512i second, __m512i third) {
    // The units from the text's first on, as their low and their high
    // bytes, from the first two blocks and then the third; the text's
    // units are those before the first zero unit.
    const __m512i lowFrom = _mm512_add_epi8(load(kUnitLowBytes), _mm512_set1_epi8(static_cast<char>(2 * offset)));
    const __m512i highFrom = _mm512_add_epi8(lowFrom, _mm512_set1_epi8(1));
    const auto inThird = static_cast<__mmask64>(~_bzhi_u64(~uint64_t{0}, 64 - offset));
    const __m512i lowBytes =
        _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(first, lowFrom, second), inThird, lowFrom, third);
    const __m512i highBytes =
        _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(first, highFrom, second), inThird, highFrom, third);
    const __mmask64 zeros =
        _mm512_testn_epi8_mask(_mm512_or_si512(lowBytes, highBytes), _mm512_or_si512(lowBytes, highBytes));
    const __mmask64 inText = _kandn_mask64(zeros, _kadd_mask64(zeros, _kxnor_mask64(zeros, zeros)));
    // A class per unit; none for a unit above 0x7F.
    const __mmask64 ascii =
        _mm512_testn_epi8_mask(_mm512_ternarylogic_epi64(highBytes, lowBytes, load(kByteHighBit), 0xF8),
                               _mm512_ternarylogic_epi64(highBytes, lowBytes, load(kByteHighBit), 0xF8));
    const __m512i classes =
        _mm512_maskz_permutex2var_epi8(_kand_mask64(ascii, inText), load(kClassesLow), lowBytes, load(kClassesHigh));
    const uint64_t units = _cvtmask64_u64(inText);
    const uint64_t classified = _mm512_test_epi8_mask(classes, classes);
    const uint64_t digits = _mm512_test_epi8_mask(classes, load(kDigitClasses));
    const uint64_t point = _mm512_test_epi8_mask(classes, load(kPointClasses));
    const uint64_t secondsMark = _mm512_test_epi8_mask(classes, load(kSecondsClasses));
    const uint64_t periodMark = _mm512_test_epi8_mask(classes, load(kPeriodClasses));
    const __mmask64 stopMarks = _mm512_test_epi8_mask(classes, load(kStopClasses));
    const uint64_t stops = _cvtmask64_u64(stopMarks);
    const uint32_t negative = text[0] == u'-';
    const __m512i bytes = lowBytes;

    // Each check leaves bits here when it fails: "P" right after the sign,
    // nothing but the sign without a class, a stop last and no more stops
    // than a duration has.
    uint64_t errors = periodMark ^ (uint64_t{1} << negative);
    errors |= units ^ (classified | negative);
    const uint64_t lastUnit = units ^ (units >> 1);
    errors |= lastUnit & ~stops;
    errors |= (static_cast<uint64_t>(_mm_popcnt_u64(stops)) + 63 - (1 + kFieldBits)) >> 6;

    // The stops' letters name the field set, and must be its string.
    const __m512i letters = _mm512_maskz_compress_epi8(stopMarks, bytes);
    const auto string = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(letters)));
    const FieldSetLayout& layout = kLayouts[kSetOfSlot[slotOf(string, kSlotMultiplier)]];
    errors |= string ^ layout.string;

    // The seconds' digits: after the stop before a closing "S", and none
    // when the text does not end in one; the point, if any, among them.
    const uint64_t secondsEnd = secondsMark & lastUnit;
    const uint64_t beforeSeconds = upToHighest(stops ^ secondsEnd);
    errors |= point & (point - 1);
    errors |= point & ~((secondsEnd - 1) & ~beforeSeconds);
    const auto digitCount = static_cast<uint32_t>(_mm_popcnt_u64(digits));
    const auto secondsStart = static_cast<uint32_t>(_mm_popcnt_u64(digits & beforeSeconds));
    errors |= (digitCount - secondsStart + 63u - kMostSecondsDigits) >> 6;
    const auto fractionDigits = static_cast<uint32_t>(_mm_popcnt_u64(digits & ~_blsmsk_u64(point)));

    // Among the digits alone, those before the stop of rank r are the
    // stop's place less r stops and the sign.
    const __m512i digitValues = _mm512_sub_epi8(_mm512_maskz_compress_epi8(digits, bytes), load(kDigitZeros));
    const __m512i signAndStops = load(kPlacesAfterSign[negative]);
    const __m512i digitsBefore =
        _mm512_sub_epi8(_mm512_maskz_compress_epi8(stopMarks, load(kPlacesAfterSign[0])), signAndStops);

    // Digits between consecutive stops, at most as many as the set allows.
    const __m128i rankedDigits = _mm512_castsi512_si128(digitsBefore);
    const __m128i runLengths = _mm_sub_epi8(_mm_srli_si128(rankedDigits, 1), rankedDigits);
    const __m128i mostDigits = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layout.mostDigits));
    errors |= _mm_cmpgt_epi8_mask(runLengths, mostDigits) & ((1u << kRankedLanes) - 1);

    // Every run right-aligned in its lane.
    __m512i runEnds = _mm512_permutexvar_epi8(load(kLaneEndRanks), digitsBefore);
    runEnds = _mm512_mask_set1_epi8(runEnds, kSecondsLaneBytes, static_cast<char>(digitCount));
    __m512i runStarts = _mm512_permutexvar_epi8(load(kLaneStartRanks), digitsBefore);
    runStarts = _mm512_mask_set1_epi8(runStarts, kSecondsLaneBytes, static_cast<char>(secondsStart));
    const __m512i places = _mm512_add_epi8(runEnds, load(kRunOffsets));
    const __m512i runDigits =
        _mm512_maskz_permutexvar_epi8(_mm512_cmpge_epi8_mask(places, runStarts), places, digitValues);

    // Eight digits a lane: pairs, fours, then the lane's value.
    const __m512i pairs = _mm512_maddubs_epi16(runDigits, _mm512_set1_epi16(0x010A));
    const __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    const __m512i runs =
        _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)), _mm512_srli_epi64(fours, 32));

    // The seconds as the plain reading computes a plain decimal: all its
    // digits, exact below 2^53, over the exact power of ten of the fraction.
    const __m128i secondsLanes = _mm512_extracti64x2_epi64(runs, kSecondsLowLane / 2);
    const uint64_t secondsDigits = static_cast<uint64_t>(_mm_extract_epi64(secondsLanes, 1)) * 100000000u +
                                   static_cast<uint64_t>(_mm_cvtsi128_si64(secondsLanes));
    errors |= secondsDigits >> 53;

    const __m512i words = _mm512_permutex2var_epi32(
        runs, _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(layout.wordSources))), load(kOnes));
    if (errors != 0) return kDeclined;

    // Every byte of the record: the twelve words, then the seconds.
    auto* record = reinterpret_cast<unsigned char*>(duration);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(record), _mm512_castsi512_si256(words));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(record + 32), _mm512_extracti32x4_epi32(words, 2));
    duration->negative = static_cast<int32_t>(negative);
    duration->seconds = static_cast<double>(secondsDigits) / kFractionScales[fractionDigits & 31];
    return SD_OK;
}

}  // namespace

#endif

}  // namespace tavsd::internal
