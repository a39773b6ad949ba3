// Decimal text of the integer family: optional '-', digits without leading
// zeros, a terminator. The whole text and its terminator must fit the
// caller's capacity; otherwise nothing is written and the length reports the
// text's length, so the caller knows it needs one more.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datatypes/converters.h"
#include "datatypes/formatter_digits.h"

namespace tavsd::internal {
namespace {

inline void writePair(SDChar* at, unsigned pair) {
    std::memcpy(at, &kDecimalPairs<SDChar>[2 * pair], 2 * sizeof(SDChar));
}

// Writes the digits of value so that the last one lands just before end;
// `rest` is value without its last `Written` digits, which are in place.
// Each test compares value itself with a power of ten, so the branches
// resolve as soon as the value is read instead of waiting on the chain of
// divisions that produces the pairs.
template <uint32_t Written, uint32_t MaxDigits, typename Unsigned>
void writeDigitsBackwards(Unsigned value, Unsigned rest, SDChar* end) {
    if constexpr (Written + 1 >= MaxDigits) {
        end[-1] = static_cast<SDChar>(u'0' + rest);
    } else {
        if (value < kPowersOfTen[Written + 1]) {
            end[-1] = static_cast<SDChar>(u'0' + rest);
            return;
        }
        if constexpr (Written + 2 >= MaxDigits) {
            writePair(end - 2, static_cast<unsigned>(rest));
        } else {
            if (value < kPowersOfTen[Written + 2]) {
                writePair(end - 2, static_cast<unsigned>(rest));
                return;
            }
            writePair(end - 2, static_cast<unsigned>(rest % 100));
            writeDigitsBackwards<Written + 2, MaxDigits>(value, static_cast<Unsigned>(rest / 100), end - 2);
        }
    }
}

// MaxDigits: the most digits the caller's width can produce.
template <uint32_t MaxDigits, typename Unsigned>
SDResult formatDecimal(Unsigned magnitude, bool negative, SDStringRef* out) {
    const uint32_t count = decimalDigitCount<MaxDigits>(magnitude) + (negative ? 1u : 0u);
    if (count >= out->length) {
        out->length = count;
        return SDERR_BUFFERTOOSMALL;
    }
    SDChar* text = out->text;
    // The sign goes in without a test: in a text without one, the first
    // digit lands on it.
    text[0] = u'-';
    text[count] = 0;
    writeDigitsBackwards<0, MaxDigits>(magnitude, magnitude, text + count);
    out->length = count;
    return SD_OK;
}

// The magnitude of the most negative value is taken without overflow.
template <uint32_t MaxDigits>
SDResult formatSigned(int32_t value, SDStringRef* out) {
    const bool negative = value < 0;
    const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return formatDecimal<MaxDigits>(magnitude, negative, out);
}

}  // namespace

SDResult formatInt32(const void* value, SDStringRef* out) {
    return formatSigned<10>(*static_cast<const int32_t*>(value), out);
}

SDResult formatInt16(const void* value, SDStringRef* out) {
    return formatSigned<5>(*static_cast<const int16_t*>(value), out);
}

SDResult formatInt8(const void* value, SDStringRef* out) {
    return formatSigned<3>(*static_cast<const int8_t*>(value), out);
}

SDResult formatUInt32(const void* value, SDStringRef* out) {
    return formatDecimal<10>(*static_cast<const uint32_t*>(value), false, out);
}

SDResult formatUInt16(const void* value, SDStringRef* out) {
    return formatDecimal<5>(uint32_t{*static_cast<const uint16_t*>(value)}, false, out);
}

SDResult formatUInt8(const void* value, SDStringRef* out) {
    return formatDecimal<3>(uint32_t{*static_cast<const uint8_t*>(value)}, false, out);
}

SDResult formatUInt64(const void* value, SDStringRef* out) {
    return formatDecimal<20>(*static_cast<const uint64_t*>(value), false, out);
}

}  // namespace tavsd::internal
