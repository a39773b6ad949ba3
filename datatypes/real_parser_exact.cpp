// The exact conversions of the real-number parser, in this order: the "C"
// locale strtod, the compact decimal or hexadecimal text built for it on the
// stack from a scanned mantissa, then the payload of "nan(...)".
#include "datatypes/real_parser_exact.h"

#include <locale.h>
#include <bit>
#include <clocale>
#include <cstdlib>
#include <limits>

#include "datatypes/text_primitives.h"

namespace tavsd::internal::real_parser {
namespace {

// Significant digits kept in the compact text. Every halfway point between
// two doubles has fewer than 770 significant decimal digits, so a text cut
// after 800 digits, with one nonzero digit standing for a nonzero rest,
// rounds exactly as the whole text does.
constexpr int keptDigits = 800;
// Scales beyond these are infinity or zero for any mantissa 0.d...
constexpr int64_t decimalScaleLimit = 400;
constexpr int64_t binaryScaleLimit = 1200;

// One "C" locale for the whole process, made on first use; the process
// locale stays whatever the host set.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double convertBytes(const char* bytes) {
    const locale_t locale = cLocale();
    if (locale != static_cast<locale_t>(nullptr)) return strtod_l(bytes, nullptr, locale);
    // Only reachable when the C library cannot describe its own "C" locale.
    return std::strtod(bytes, nullptr);
}

char* writeInteger(char* out, int64_t value) {
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// Rewrites the number as [-]0.<digits>e<scale> (or 0x0.<digits>p<scale>)
// and converts that.
double exactConversion(bool negative, bool hexadecimal, const SDChar* first, const SDChar* last, int64_t exponent) {
    char text[keptDigits + 48];
    char* out = text;
    if (negative) *out++ = '-';
    if (hexadecimal) {
        *out++ = '0';
        *out++ = 'x';
    }
    *out++ = '0';
    *out++ = '.';

    int64_t pointShift = 0;  // the digits read as 0.ddd times base^pointShift
    bool afterPoint = false;
    bool significant = false;
    bool nonzeroRest = false;
    int kept = 0;
    for (const SDChar* p = first; p != last; ++p) {
        if (*p == u'.') {
            afterPoint = true;
            continue;
        }
        const bool zero = *p == u'0';
        if (!significant) {
            if (zero) {
                if (afterPoint) --pointShift;
                continue;
            }
            significant = true;
        }
        if (!afterPoint) ++pointShift;
        if (kept < keptDigits) {
            *out++ = static_cast<char>(*p);
            ++kept;
        } else if (!zero) {
            nonzeroRest = true;
        }
    }
    if (!significant) return negative ? -0.0 : 0.0;
    if (nonzeroRest) *out++ = '1';

    int64_t scale = hexadecimal ? 4 * pointShift + exponent : pointShift + exponent;
    const int64_t limit = hexadecimal ? binaryScaleLimit : decimalScaleLimit;
    if (scale > limit) scale = limit;
    if (scale < -limit) scale = -limit;
    *out++ = hexadecimal ? 'p' : 'e';
    out = writeInteger(out, scale);
    *out = 0;
    return convertBytes(text);
}

// A digit of the bases up to 36 that a NaN payload may be written in.
int payloadDigitValue(SDChar unit) {
    if (decimalDigitValue(unit) <= 9) return static_cast<int>(decimalDigitValue(unit));
    if (unit >= u'a' && unit <= u'z') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'Z') return unit - u'A' + 10;
    return 99;
}

}  // namespace

double exactDecimal(bool negative, const SDChar* first, const SDChar* last, int64_t exponent) {
    return exactConversion(negative, false, first, last, exponent);
}

double exactHexadecimal(bool negative, const SDChar* first, const SDChar* last, int64_t exponent) {
    return exactConversion(negative, true, first, last, exponent);
}

double nanWithPayload(bool negative, const SDChar* first, const SDChar* last) {
    uint64_t bits = std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
    const SDChar* p = first;
    int base = 10;
    if (p != last && *p == u'0') {
        base = 8;
        if (last - p >= 3 && (p[1] | 0x20) == u'x' && payloadDigitValue(p[2]) < 16) {
            base = 16;
            p += 2;
        }
    }
    uint64_t payload = 0;
    bool saturated = false;
    for (; p != last && payloadDigitValue(*p) < base; ++p) {
        const uint64_t digit = static_cast<uint64_t>(payloadDigitValue(*p));
        if (payload > (std::numeric_limits<uint64_t>::max() - digit) / static_cast<uint64_t>(base)) saturated = true;
        payload = payload * static_cast<uint64_t>(base) + digit;
    }
    if (saturated) payload = std::numeric_limits<uint64_t>::max();
    constexpr uint64_t payloadBits = (uint64_t{1} << 51) - 1;
    if (p == last) bits |= payload & payloadBits;
    const double nan = std::bit_cast<double>(bits);
    return negative ? -nan : nan;
}

}  // namespace tavsd::internal::real_parser
