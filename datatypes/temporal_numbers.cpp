// The numbers inside temporal texts: decimal integers with a minimum width
// ("%ld", "%02ld", "%04ld") and seconds with two decimals ("%.2f"), written
// exactly as snprintf writes them in the "C" locale, whatever the process
// locale is.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "datatypes/formatter_digits.h"
#include "datatypes/temporal.h"

namespace tavsd::internal {

namespace {

// Writes exactly `digits` digits of value, most significant first.
char* writeDigits(uint64_t value, std::size_t digits, char* out) {
    char* cursor = out + digits;
    while (value >= 100) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        *--cursor = kDecimalPairs<char>[pair + 1];
        *--cursor = kDecimalPairs<char>[pair];
    }
    if (value >= 10) {
        const auto pair = static_cast<std::size_t>(value) * 2;
        *--cursor = kDecimalPairs<char>[pair + 1];
        *--cursor = kDecimalPairs<char>[pair];
    } else {
        *--cursor = static_cast<char>('0' + value);
    }
    while (cursor != out) *--cursor = '0';  // zero padding of a minimum width
    return out + digits;
}

// Seconds of every finite double below 2^63 in magnitude are rounded here in
// integers: the value is m * 2^e exactly, so its hundredths are
// m * 100 / 2^-e, rounded to nearest with ties to even, as printf rounds the
// exact binary value.
bool writeOrdinarySeconds(double seconds, char* out, char** end) {
    const uint64_t bits = std::bit_cast<uint64_t>(seconds);
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (biasedExponent == 0x7FF) return false;
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t mantissa = biasedExponent == 0 ? fraction : fraction | (uint64_t{1} << 52);
    const int exponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;

    uint64_t whole = 0;
    uint64_t hundredths = 0;  // of the magnitude, below one
    if (exponent >= 0) {
        if (exponent > 10) return false;  // 2^63 and beyond
        whole = mantissa << exponent;
    } else {
        const int shift = -exponent;
        const uint64_t scaled = mantissa * 100;  // below 2^60
        uint64_t rounded = 0;
        // From a shift of 61 on, scaled is below half of 2^shift: 0.00.
        if (shift <= 60) {
            rounded = scaled >> shift;
            const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
            const uint64_t half = uint64_t{1} << (shift - 1);
            if (remainder > half || (remainder == half && (rounded & 1) != 0)) ++rounded;
        }
        whole = rounded / 100;
        hundredths = rounded % 100;
    }
    char* cursor = out;
    if (bits >> 63) *cursor++ = '-';
    cursor = writeDigits(whole, decimalDigitCount<19>(whole), cursor);
    *cursor++ = '.';
    const auto pair = static_cast<std::size_t>(hundredths) * 2;
    *cursor++ = kDecimalPairs<char>[pair];
    *cursor++ = kDecimalPairs<char>[pair + 1];
    *end = cursor;
    return true;
}

}  // namespace

char* writeDecimal(int32_t value, std::size_t minWidth, char* out) {
    // Months, days, hours, minutes and offsets: one pair from the table.
    if (value >= 0 && value < 100 && minWidth <= 2) {
        const auto pair = static_cast<std::size_t>(value) * 2;
        if (value < 10 && minWidth < 2) {
            *out = kDecimalPairs<char>[pair + 1];
            return out + 1;
        }
        out[0] = kDecimalPairs<char>[pair];
        out[1] = kDecimalPairs<char>[pair + 1];
        return out + 2;
    }
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;    // -2147483648 keeps all its digits
        if (minWidth > 0) --minWidth;  // the sign counts towards the width
    }
    std::size_t digits = decimalDigitCount<10>(magnitude);
    if (digits < minWidth) digits = minWidth;
    return writeDigits(magnitude, digits, out);
}

char* writeSeconds(double seconds, char* out) {
    char* end = nullptr;
    if (writeOrdinarySeconds(seconds, out, &end)) return end;
    if (std::isnan(seconds)) {
        if (std::signbit(seconds)) *out++ = '-';
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(seconds)) {
        if (std::signbit(seconds)) *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    // Huge finite values: every digit of the exact value, as printf writes it.
    return std::to_chars(out, out + kSecondsTextMax, seconds, std::chars_format::fixed, 2).ptr;
}

SDResult formatDecimalText(int32_t value, char* dest, std::size_t room, std::size_t* length) {
    return formatChecked<kDecimalTextMax>([value](char* out) { return writeDecimal(value, 0, out); }, dest, room,
                                          length);
}

}  // namespace tavsd::internal
