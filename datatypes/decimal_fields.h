// The numbers inside temporal texts, read in the same pass that finds where
// each one ends. A field is the piece of text from its first unit up to the
// first unit of a stop set (or the terminator); the scan that looks for that
// end gathers the digits on its way, so each unit is looked at once.
//
// The conversions give exactly what the out-of-line forms give on the same
// piece: parseInt32Span for integer fields, parseRealSpan for seconds.
// Everything here is inline and allocates nothing.
//
// kStops is a constant set of units with a constexpr stopsAt(unit), true
// for the terminator, that holds no digit and no "."; a "-" that is not a
// stop is a field's own sign when it comes first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datatypes/converters.h"
#include "datatypes/powers_of_ten.h"
#include "datatypes/text_primitives.h"
#include "tavsd/sdtypes.h"

namespace tavsd::internal {

namespace decimal_fields {

// Accumulates the digits from p on into value and returns the first unit
// that is no digit. Unsigned arithmetic wraps as the digits go.
template <typename Value>
inline const SDChar* accumulateDigits(const SDChar* p, Value& value) {
    for (unsigned digit; (digit = decimalDigitValue(*p)) <= 9; ++p) value = value * 10 + digit;
    return p;
}

// The same for at most kCount digits, unrolled: the usual width of a field
// is read at fixed offsets, with no loop. A unit is read only after the one
// before it was found to be a digit, so nothing past the terminator is
// touched.
template <std::size_t kCount, typename Value>
inline const SDChar* accumulateLeadingDigits(const SDChar* p, Value& value) {
    if constexpr (kCount == 0) {
        return p;
    } else {
        const unsigned digit = decimalDigitValue(*p);
        if (digit > 9) return p;
        value = value * 10 + digit;
        return accumulateLeadingDigits<kCount - 1>(p + 1, value);
    }
}

// The sign of a field that begins at text, when "-" can be one.
template <const auto& kStops>
inline bool fieldSign(const SDChar* text) {
    if constexpr (kStops.stopsAt(u'-')) {
        return false;
    } else {
        return *text == u'-';
    }
}

// The first unit of text that belongs to the set, or the terminator when
// none does; the empty text gives its own start.
template <const auto& kStops>
inline const SDChar* findFirstOfSet(const SDChar* text) {
    while (!kStops.stopsAt(*text)) ++text;
    return text;
}

}  // namespace decimal_fields

// ---- Integer fields ------------------------------------------------------------

struct Int32Field {
    const SDChar* end;  // the stop unit (or terminator) that ends the field
    int32_t value;
    SDResult result;
};

// Digits wrap at 32 bits; the first unit that is neither a digit nor a stop
// gives SDERR_BADCHAR with the digits before it, without the sign.
//
// kWidth and kSeparator describe the field as it is usually written (two
// digits before a ":", four before a "-"): those digits are read at fixed
// offsets and the separator is compared directly, and any other shape goes
// on through the general loop from where that stopped. kSeparator must be a
// stop.
template <const auto& kStops, std::size_t kWidth = 0, SDChar kSeparator = 0>
inline Int32Field scanInt32Field(const SDChar* text) {
    using namespace decimal_fields;
    static_assert(kStops.stopsAt(kSeparator) && kSeparator != u'.');
    const bool negative = fieldSign<kStops>(text);
    const SDChar* p = text + negative;
    uint32_t running = 0;
    p = accumulateLeadingDigits<kWidth>(p, running);
    // The usual shape ends here, at a stop known without the set's table;
    // the caller's own test for the separator then folds into this one.
    if (*p != kSeparator) p = accumulateDigits(p, running);
    if (*p == kSeparator || kStops.stopsAt(*p)) [[likely]] {
        return {p, static_cast<int32_t>(negative ? 0u - running : running), SD_OK};
    }
    return {findFirstOfSet<kStops>(p), static_cast<int32_t>(running), SDERR_BADCHAR};
}

// ---- Fields that may be integers or seconds ------------------------------------

// A duration learns whether a number is an integer or the seconds only from
// the designator that ends it, so the scan keeps what both need.
struct DecimalField {
    const SDChar* first;
    const SDChar* integerEnd;  // the first unit after the sign and integer digits
    const SDChar* end;         // the stop unit (or terminator) that ends the field
    uint64_t digits;           // integer then fraction digits, modulo 2^64
    uint32_t integerValue;     // the integer digits alone, modulo 2^32
    uint32_t fractionDigits;
    bool negative;
    bool plainDecimal;  // the field is ["-"] digits* ["." digits*], nothing else
};

// kWidth is the usual number of integer digits, read as in scanInt32Field.
template <const auto& kStops, std::size_t kWidth = 0>
inline DecimalField scanDecimalField(const SDChar* text) {
    using namespace decimal_fields;
    static_assert(!kStops.stopsAt(u'.'));
    DecimalField field;
    field.first = text;
    field.negative = fieldSign<kStops>(text);
    uint64_t digits = 0;
    const SDChar* p = accumulateLeadingDigits<kWidth>(text + field.negative, digits);
    p = accumulateDigits(p, digits);
    field.integerEnd = p;
    field.integerValue = static_cast<uint32_t>(digits);
    field.fractionDigits = 0;
    if (*p == u'.') {
        const SDChar* const fractionFirst = p + 1;
        p = accumulateDigits(fractionFirst, digits);
        field.fractionDigits = static_cast<uint32_t>(p - fractionFirst);
    }
    field.digits = digits;
    field.plainDecimal = kStops.stopsAt(*p);
    field.end = field.plainDecimal ? p : findFirstOfSet<kStops>(p);
    return field;
}

// The field as parseInt32Span reads it (see scanInt32Field).
inline SDResult decimalFieldToInt32(const DecimalField& field, int32_t* value) {
    if (field.integerEnd != field.end) {
        *value = static_cast<int32_t>(field.integerValue);
        return SDERR_BADCHAR;
    }
    *value = static_cast<int32_t>(field.negative ? 0u - field.integerValue : field.integerValue);
    return SD_OK;
}

// The field as parseRealSpan reads it. A plain decimal of 1 to 19 digits
// whose digits fit 2^53 and whose fraction has at most 22 digits is exact by
// Clinger's rule: the digits and the power of ten are both exact doubles, so
// one division rounds correctly. Anything else (blanks, "+", exponents,
// hexadecimal, names, long digit strings) goes to the general conversion.
[[gnu::always_inline]] inline double decimalFieldToSeconds(const DecimalField& field) {
    using namespace decimal_fields;
    const auto pointAndDigits = static_cast<uint64_t>(field.end - field.first) - field.negative;
    const uint64_t digitCount = pointAndDigits - (field.integerEnd != field.end);
    if (field.plainDecimal && digitCount - 1 < uint64_t{kDigitsThatFit} && field.digits <= kLargestExactInteger &&
        field.fractionDigits <= uint32_t{kLargestExactPowerOfTen}) [[likely]] {
        const double magnitude = static_cast<double>(field.digits) / kExactPowersOfTen[field.fractionDigits];
        return field.negative ? -magnitude : magnitude;
    }
    return parseRealSpan(field.first, field.end);
}

// Seconds that are never anything else: the scan and the conversion at once.
template <const auto& kStops, std::size_t kWidth = 0>
inline const SDChar* scanSecondsField(const SDChar* text, double* seconds) {
    const DecimalField field = scanDecimalField<kStops, kWidth>(text);
    *seconds = decimalFieldToSeconds(field);
    return field.end;
}

}  // namespace tavsd::internal
