// duration text to record: optional "-", "P", then numbers each followed by
// its designator, in the order Y, M, D, T, H, M, S.
//
// Each designator is tried once, in that order, against the next designator
// of the text. So an "M" read before any of D, T and H gives months and any
// later "M" gives minutes; "T" is never required ("P1D5M" is five minutes);
// and a designator out of order is not consumed, which leaves text over and
// fails. The result is that of the last integer field, or SD_OK once "S" has
// been read, unless text is left over.
//
// Durations as they are written (plain digits before each designator, the
// seconds perhaps with a fraction) take a path unrolled over the steps; the
// first number of any other form hands the rest of the text, from that
// number on, to the general reading. Each unit is looked at once either way.
//
// This is the plain reading, which reads any text; parseDuration at the end
// of this file chooses it or the AVX-512 reading of duration_wide_path.cpp.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "datatypes/converters.h"
#include "datatypes/decimal_fields.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"

namespace tavsd::internal {

namespace {

struct DurationStep {
    SDChar designator;
    int32_t SDDuration::*present;  // null for "T", which sets nothing
    int32_t SDDuration::*field;
};

// Every designator but the closing "S", whose number is a real.
constexpr DurationStep kIntegerSteps[] = {
    {u'Y', &SDDuration::yearsPresent, &SDDuration::years}, {u'M', &SDDuration::monthsPresent, &SDDuration::months},
    {u'D', &SDDuration::daysPresent, &SDDuration::days},   {u'T', nullptr, nullptr},
    {u'H', &SDDuration::hoursPresent, &SDDuration::hours}, {u'M', &SDDuration::minutesPresent, &SDDuration::minutes},
};
constexpr std::size_t kIntegerStepCount = std::size(kIntegerSteps);

// The closing "S": the seconds of the number before it, and the text must
// end right after it.
[[gnu::always_inline]] inline SDResult takeSeconds(SDDuration* duration, const DecimalField& number) {
    duration->seconds = decimalFieldToSeconds(number);
    duration->secondsPresent = 1;
    return number.end[1] == 0 ? SD_OK : SDERR_BADCHAR;
}

// The general reading of the text from cur, a number's first unit, with the
// steps from firstStep on still to try and `result` so far.
SDResult readSteps(SDDuration* duration, const SDChar* cur, std::size_t firstStep, SDResult result) {
    DecimalField number = scanDecimalField<kDurationDesignators>(cur);
    for (std::size_t i = firstStep; i < kIntegerStepCount; ++i) {
        const DurationStep& step = kIntegerSteps[i];
        if (*number.end != step.designator) continue;
        if (step.field != nullptr) {
            result = decimalFieldToInt32(number, &(duration->*step.field));
            duration->*step.present = 1;
        }
        cur = number.end + 1;
        number = scanDecimalField<kDurationDesignators>(cur);
    }
    if (*number.end == u'S') return takeSeconds(duration, number);
    // Text after the last designator read, or a number with none after it.
    return *cur == 0 ? result : SDERR_BADCHAR;
}

// ---- The usual path ------------------------------------------------------------
// Every number taken on it was plain digits, so the result so far is SD_OK.

// The digits from cur up to end, the first unit that is no digit.
struct PlainNumber {
    const SDChar* cur;
    const SDChar* end;
    uint64_t digits;
};

[[gnu::always_inline]] inline PlainNumber scanPlainNumber(const SDChar* cur) {
    uint64_t digits = 0;
    const SDChar* end = decimal_fields::accumulateLeadingDigits<2>(cur, digits);
    end = decimal_fields::accumulateDigits(end, digits);
    return {cur, end, digits};
}

// The number as an DecimalField, when it is plain digits, with perhaps a
// point and fraction digits after them.
[[gnu::always_inline]] inline bool plainDecimal(const PlainNumber& number, DecimalField* field) {
    *field = DecimalField{number.cur, number.end, number.end, number.digits, static_cast<uint32_t>(number.digits),
                          0,          false,      true};
    if (*number.end == u'.') {
        const SDChar* const fractionFirst = number.end + 1;
        field->end = decimal_fields::accumulateDigits(fractionFirst, field->digits);
        field->fractionDigits = static_cast<uint32_t>(field->end - fractionFirst);
    }
    field->plainDecimal = kDurationDesignators.stopsAt(*field->end);
    return field->plainDecimal;
}

// Where the number scanned before step kStep (the first one still to try)
// goes: on along the usual path when it ends at a designator or the
// terminator; to the seconds when it is a decimal before "S"; otherwise to
// the general reading. A full duration ("P1Y2M3DT4H5M6.5S") has each
// designator right after the one before it, so that one is looked for first.
template <std::size_t kStep>
[[gnu::always_inline]] inline bool leavesUsualPath(SDDuration* duration, const PlainNumber& number, SDResult* result) {
    constexpr SDChar kLikely = kStep < kIntegerStepCount ? kIntegerSteps[kStep].designator : u'S';
    if (*number.end == kLikely || kDurationDesignators.stopsAt(*number.end)) [[likely]]
        return false;
    DecimalField field;
    if (plainDecimal(number, &field) && *field.end == u'S') {
        *result = takeSeconds(duration, field);
    } else {
        *result = readSteps(duration, number.cur, kStep, SD_OK);
    }
    return true;
}

template <std::size_t kStep>
[[gnu::always_inline]] inline bool takeUsualStep(SDDuration* duration, PlainNumber& number, SDResult* result) {
    constexpr DurationStep step = kIntegerSteps[kStep];
    if (*number.end != step.designator) return false;
    if constexpr (step.field != nullptr) {
        duration->*step.field = static_cast<int32_t>(number.digits);
        duration->*step.present = 1;
    }
    number = scanPlainNumber(number.end + 1);
    return leavesUsualPath<kStep + 1>(duration, number, result);
}

template <std::size_t... kStep>
[[gnu::always_inline]] inline bool takeUsualSteps(SDDuration* duration, PlainNumber& number, SDResult* result,
                                                  std::index_sequence<kStep...>) {
    // Stops at the first step that left the usual path.
    return (takeUsualStep<kStep>(duration, number, result) || ...);
}

}  // namespace

SDResult parseDuration_plain(const SDChar* text, void* value) {
    auto* duration = static_cast<SDDuration*>(value);
    *duration = SDDuration{};
    const SDChar* cur = text;
    if (*cur == u'-') {
        duration->negative = 1;
        ++cur;
    }
    if (*cur != u'P') return SDERR_BADCHAR;
    ++cur;

    // The usual path, until a number of another form hands the rest of the
    // text to the general reading with the result that it has reached.
    SDResult result = SD_OK;
    PlainNumber number = scanPlainNumber(cur);
    if (leavesUsualPath<0>(duration, number, &result)) return result;
    if (takeUsualSteps(duration, number, &result, std::make_index_sequence<kIntegerStepCount>{})) return result;
    if (*number.end == u'S') {
        DecimalField field;
        plainDecimal(number, &field);
        return takeSeconds(duration, field);
    }
    // Text after the last designator read, or a number with none after it.
    return *number.cur == 0 ? SD_OK : SDERR_BADCHAR;
}

SDResult parseDuration(const SDChar* text, void* value) { return readAtLevel<Family::duration>(text, value); }

}  // namespace tavsd::internal
