// The real-number conversion shared by the float, double and seconds
// parsers. Its result is what strtod gives in the "C" locale on the text
// narrowed to 8 bits (a unit above 0xFF becomes the byte 0xFF, which ends a
// number like any other byte strtod does not take), whatever the process
// locale and however long the text. One pass over the UTF-16 units gathers
// the sign, the digits and the exponent; Clinger's path or the Eisel-Lemire
// step decide nearly every decimal, and the rest (ties too close to call,
// more than 19 digits that the first 19 do not settle, subnormals,
// hexadecimal forms) goes to the exact path. Nothing allocates.
#include <bit>
#include <limits>

#include "datatypes/converters.h"
#include "datatypes/readings.h"
#include "datatypes/real_parser_exact.h"
#include "datatypes/real_parser_fast.h"
#include "datatypes/real_parsers.h"
#include "datatypes/text_primitives.h"

namespace tavsd::internal {
namespace real_parser {
namespace {

constexpr int mantissaDigits = kDigitsThatFit;  // at most 10^19 - 1, below 2^64
// Exponents beyond this are saturated: the value is then zero or infinite
// whatever the digits (a text would need 10^15 digits to bring it back).
constexpr int64_t exponentLimit = 1'000'000'000'000'000;

bool isSpace(SDChar unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }
bool isHexDigit(SDChar unit) { return decimalDigitValue(unit) <= 9 || static_cast<unsigned>((unit | 0x20) - u'a') < 6; }
bool isLetter(SDChar unit, char16_t lower) { return (unit | 0x20) == lower; }
bool isSequenceUnit(SDChar unit) {
    return decimalDigitValue(unit) <= 9 || static_cast<unsigned>((unit | 0x20) - u'a') < 26 || unit == u'_';
}

// The first 19 significant digits of a long mantissa (integer digits
// [integerFirst, integerLast), fraction digits [fractionFirst,
// fractionLast)), as digits * 10^exponent, and whether a later digit is
// nonzero.
struct Mantissa {
    uint64_t digits = 0;
    int64_t exponent = 0;
    bool truncated = false;
};

inline Mantissa leadingDigits(const SDChar* integerFirst, const SDChar* integerLast, const SDChar* fractionFirst,
                              const SDChar* fractionLast) {
    Mantissa result;
    int kept = 0;
    bool significant = false;
    const auto take = [&](const SDChar* first, const SDChar* last, bool fraction) {
        for (const SDChar* p = first; p != last; ++p) {
            const unsigned digit = decimalDigitValue(*p);
            if (!significant && digit == 0) {
                if (fraction) --result.exponent;
                continue;
            }
            significant = true;
            if (kept < mantissaDigits) {
                result.digits = result.digits * 10 + digit;
                ++kept;
                if (fraction) --result.exponent;
            } else {
                if (!fraction) ++result.exponent;
                result.truncated |= digit != 0;
            }
        }
    };
    take(integerFirst, integerLast, false);
    take(fractionFirst, fractionLast, true);
    return result;
}

double signed0(bool negative) { return negative ? -0.0 : 0.0; }
double signedInfinity(bool negative) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// Reads an optional exponent [eEpP][+-]?digits after the mantissa; returns
// its value (saturated) and moves p past it, or leaves p where it was.
template <typename Text>
int64_t readExponent(const Text& text, const SDChar*& p) {
    const SDChar* q = p + 1;
    bool negative = false;
    if (text.at(q) == u'-' || text.at(q) == u'+') {
        negative = text.at(q) == u'-';
        ++q;
    }
    if (decimalDigitValue(text.at(q)) > 9) return 0;
    int64_t exponent = 0;
    for (unsigned digit; (digit = decimalDigitValue(text.at(q))) <= 9; ++q) {
        if (exponent < exponentLimit) exponent = exponent * 10 + digit;
    }
    p = q;
    return negative ? -exponent : exponent;
}

template <typename Text>
double parseHexadecimal(const Text& text, bool negative, const SDChar* p) {
    const SDChar* const first = p;
    bool anyDigit = false;
    while (isHexDigit(text.at(p))) {
        ++p;
        anyDigit = true;
    }
    if (text.at(p) == u'.') {
        const SDChar* const point = p++;
        while (isHexDigit(text.at(p))) {
            ++p;
            anyDigit = true;
        }
        if (!anyDigit) p = point;
    }
    if (!anyDigit) return signed0(negative);  // "0x" alone reads as the 0
    const SDChar* const last = p;
    const int64_t exponent = isLetter(text.at(p), u'p') ? readExponent(text, p) : 0;
    return exactHexadecimal(negative, first, last, exponent);
}

template <typename Text>
double parseNamedValue(const Text& text, bool negative, const SDChar* p) {
    if (isLetter(text.at(p), u'i')) {
        if (isLetter(text.at(p + 1), u'n') && isLetter(text.at(p + 2), u'f')) return signedInfinity(negative);
        return 0.0;
    }
    if (!isLetter(text.at(p + 1), u'a') || !isLetter(text.at(p + 2), u'n')) return 0.0;
    p += 3;
    if (text.at(p) == u'(') {
        const SDChar* const first = ++p;
        while (isSequenceUnit(text.at(p))) ++p;
        if (text.at(p) == u')') return nanWithPayload(negative, first, p);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return negative ? -nan : nan;
}

template <typename Text>
double parseReal(const Text& text, const SDChar* p) {
    while (isSpace(text.at(p))) ++p;
    bool negative = false;
    if (text.at(p) == u'-' || text.at(p) == u'+') {
        negative = text.at(p) == u'-';
        ++p;
    }
    const SDChar first = text.at(p);
    if (decimalDigitValue(first) > 9 && first != u'.') {
        if (isLetter(first, u'i') || isLetter(first, u'n')) return parseNamedValue(text, negative, p);
        return 0.0;
    }
    if (first == u'0' && isLetter(text.at(p + 1), u'x')) return parseHexadecimal(text, negative, p + 2);

    // Decimal. The first loop takes every digit into w (which wraps when
    // there are more than 19); the rare long mantissa is read again below.
    const SDChar* const mantissaFirst = p;
    uint64_t w = 0;
    for (unsigned digit; (digit = decimalDigitValue(text.at(p))) <= 9; ++p) w = w * 10 + digit;
    const SDChar* const integerLast = p;
    const SDChar* fractionFirst = p;
    if (text.at(p) == u'.') {
        fractionFirst = ++p;
        for (unsigned digit; (digit = decimalDigitValue(text.at(p))) <= 9; ++p) w = w * 10 + digit;
    }
    const SDChar* const mantissaLast = p;
    const int64_t integerDigits = integerLast - mantissaFirst;
    const int64_t fractionDigits = mantissaLast - fractionFirst;
    if (integerDigits + fractionDigits == 0) return 0.0;  // a lone point: no number at all
    int64_t explicitExponent = 0;
    if (isLetter(text.at(p), u'e')) explicitExponent = readExponent(text, p);

    // The value is w * 10^exponent, exactly unless `truncated`.
    int64_t exponent = explicitExponent - fractionDigits;
    bool truncated = false;
    if (integerDigits + fractionDigits > mantissaDigits) {
        const Mantissa leading = leadingDigits(mantissaFirst, integerLast, fractionFirst, mantissaLast);
        w = leading.digits;
        exponent = explicitExponent + leading.exponent;
        truncated = leading.truncated;
    }
    if (w == 0) return signed0(negative);

    if (!truncated) {
        double result;
        if (clinger(w, exponent, result)) return negative ? -result : result;
    }
    // w * 10^exponent <= value < (w + 1) * 10^exponent, with w + 1 <= 10^19.
    if (exponent < smallestPowerOfTen) return signed0(negative);
    if (exponent > largestPowerOfTen) return signedInfinity(negative);
    uint64_t bits;
    if (eiselLemire(w, exponent, bits)) {
        uint64_t upperBits;
        if (!truncated || (eiselLemire(w + 1, exponent, upperBits) && upperBits == bits)) {
            const double result = std::bit_cast<double>(bits);
            return negative ? -result : result;
        }
    }
    return exactDecimal(negative, mantissaFirst, mantissaLast, explicitExponent);
}

}  // namespace
}  // namespace real_parser

double parseReal(const SDChar* text) { return real_parser::parseReal(TerminatedText{}, text); }

double parseRealSpan(const SDChar* first, const SDChar* last) { return real_parser::parseReal(TextSpan{last}, first); }

SDResult parseDouble_plain(const SDChar* text, void* value) {
    *static_cast<double*>(value) = parseReal(text);
    return SD_OK;
}

SDResult parseFloat_plain(const SDChar* text, void* value) {
    *static_cast<float*>(value) = static_cast<float>(parseReal(text));
    return SD_OK;
}

SDResult parseDouble(const SDChar* text, void* value) { return readAtLevel<Family::realDouble>(text, value); }

SDResult parseFloat(const SDChar* text, void* value) { return readAtLevel<Family::realFloat>(text, value); }

}  // namespace tavsd::internal
