// Decimal text of the integer family: optional '-', digits without leading
// zeros, a terminator. The whole text and its terminator must fit the
// caller's capacity; otherwise nothing is written and the length reports the
// text's length, so the caller knows it needs one more.

#include <bit>
#include <cstdint>

#include "datatypes/converters.h"
#include "datatypes/formatter_digits.h"
#include "tavsd/tavsd.h"

namespace tavsd {
namespace {

constexpr uint64_t kPowersOfTen[20] = {1u,
                                       10u,
                                       100u,
                                       1000u,
                                       10000u,
                                       100000u,
                                       1000000u,
                                       10000000u,
                                       100000000u,
                                       1000000000u,
                                       10000000000u,
                                       100000000000u,
                                       1000000000000u,
                                       10000000000000u,
                                       100000000000000u,
                                       1000000000000000u,
                                       10000000000000000u,
                                       100000000000000000u,
                                       1000000000000000000u,
                                       10000000000000000000u};

// Digits of value (0 has one). 1233 / 4096 is just above log10(2), so the
// estimate from the bit width is exact or one short.
uint32_t decimalDigitCount(uint64_t value) {
    value |= 1;
    const uint32_t estimate = static_cast<uint32_t>(std::bit_width(value)) * 1233u >> 12;
    return estimate + (value >= kPowersOfTen[estimate] ? 1u : 0u);
}

// Writes the digits of value so that the last one lands just before end.
template <typename Unsigned>
void writeDigitsBackwards(Unsigned value, SDChar* end) {
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--end = kDecimalPairs[pair + 1];
        *--end = kDecimalPairs[pair];
    }
    if (value >= 10) {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        *--end = kDecimalPairs[pair + 1];
        *--end = kDecimalPairs[pair];
    } else {
        *--end = static_cast<SDChar>(u'0' + value);
    }
}

template <typename Unsigned>
SDResult formatDecimal(Unsigned magnitude, bool negative, SDStringRef* out) {
    const uint32_t count = decimalDigitCount(magnitude) + (negative ? 1u : 0u);
    if (count >= out->length) {
        out->length = count;
        return SDERR_BUFFERTOOSMALL;
    }
    SDChar* text = out->text;
    text[count] = 0;
    writeDigitsBackwards(magnitude, text + count);
    if (negative) text[0] = u'-';
    out->length = count;
    return SD_OK;
}

// Every signed width goes through 32 bits; the magnitude of the most
// negative value is taken without overflow.
SDResult formatSigned(int32_t value, SDStringRef* out) {
    const bool negative = value < 0;
    const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return formatDecimal(magnitude, negative, out);
}

}  // namespace

SDResult SDFormatInt32(const void* value, SDStringRef* out) {
    return formatSigned(*static_cast<const int32_t*>(value), out);
}

SDResult SDFormatInt16(const void* value, SDStringRef* out) {
    return formatSigned(*static_cast<const int16_t*>(value), out);
}

SDResult SDFormatInt8(const void* value, SDStringRef* out) {
    return formatSigned(*static_cast<const int8_t*>(value), out);
}

SDResult SDFormatUInt32(const void* value, SDStringRef* out) {
    return formatDecimal(*static_cast<const uint32_t*>(value), false, out);
}

SDResult SDFormatUInt16(const void* value, SDStringRef* out) {
    return formatDecimal(uint32_t{*static_cast<const uint16_t*>(value)}, false, out);
}

SDResult SDFormatUInt8(const void* value, SDStringRef* out) {
    return formatDecimal(uint32_t{*static_cast<const uint8_t*>(value)}, false, out);
}

SDResult SDFormatUInt64(const void* value, SDStringRef* out) {
    return formatDecimal(*static_cast<const uint64_t*>(value), false, out);
}

}  // namespace tavsd

extern "C" {

SDAPI SDResult SDIntToString(const int32_t* value, SDStringRef* out) { return tavsd::SDFormatInt32(value, out); }
SDAPI SDResult SDLongToString(const int32_t* value, SDStringRef* out) { return tavsd::SDFormatInt32(value, out); }
// An entry point of its own that continues into SDIntToString.
SDAPI SDResult SDIntegerToString(const int32_t* value, SDStringRef* out) { return SDIntToString(value, out); }
SDAPI SDResult SDShortToString(const int16_t* value, SDStringRef* out) { return tavsd::SDFormatInt16(value, out); }
SDAPI SDResult SDByteToString(const int8_t* value, SDStringRef* out) { return tavsd::SDFormatInt8(value, out); }

SDAPI SDResult SDUnsignedLongToString(const uint32_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt32(value, out);
}
// An entry point of its own that continues into SDUnsignedLongToString.
SDAPI SDResult SDUnsignedIntToString(const uint32_t* value, SDStringRef* out) {
    return SDUnsignedLongToString(value, out);
}
SDAPI SDResult SDUnsignedShortToString(const uint16_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt16(value, out);
}
SDAPI SDResult SDUnsignedByteToString(const uint8_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt8(value, out);
}

// Both read the full 64 bits; positiveInteger writes 0 like any other value.
SDAPI SDResult SDNonNegativeIntegerToString(const uint64_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt64(value, out);
}
SDAPI SDResult SDPositiveIntegerToString(const uint64_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt64(value, out);
}

}  // extern "C"
