// boolean, hexBinary and the plain text types. boolean and text hand out a
// pointer to text that someone else keeps (the library, the host) instead of
// copying; hexBinary copies into the caller's buffer.

#include <bit>
#include <cstdint>

#include "datatypes/converters.h"
#include "datatypes/formatter_digits.h"

namespace tavsd::internal {
namespace {

constexpr SDChar kTrueText[] = u"true";
constexpr SDChar kFalseText[] = u"false";

// Eight digits and the terminator: hexBinary asks for this whatever the value.
constexpr uint32_t kHexBinaryRoom = 9;

}  // namespace

// The caller gets read-only library text through the interface's non-const
// pointer; it must not write through it.
SDResult formatBoolean(const void* value, SDStringRef* out) {
    if (*static_cast<const uint32_t*>(value) != 0) {
        out->text = const_cast<SDChar*>(kTrueText);
        out->length = 4;
    } else {
        out->text = const_cast<SDChar*>(kFalseText);
        out->length = 5;
    }
    return SD_OK;
}

// Whole bytes, most significant first; leading zero bytes are dropped but at
// least one byte is written (0 is "00").
SDResult formatHexBinary(const void* value, SDStringRef* out) {
    if (out->length < kHexBinaryRoom) return SDERR_BUFFERTOOSMALL;
    const uint32_t number = *static_cast<const uint32_t*>(value);
    const uint32_t bytes = number == 0 ? 1u : (static_cast<uint32_t>(std::bit_width(number)) + 7) / 8;
    SDChar* text = out->text;
    for (uint32_t byte = bytes; byte-- > 0;) {
        const SDChar* pair = &kHexPairs[2 * ((number >> (8 * byte)) & 0xFF)];
        *text++ = pair[0];
        *text++ = pair[1];
    }
    *text = 0;
    out->length = bytes * 2;
    return SD_OK;
}

// The host keeps the text; only a pointer into its record changes hands.
SDResult formatText(const void* value, SDStringRef* out) {
    const SDHostText* record = *static_cast<const SDHostText* const*>(value);
    out->text = const_cast<SDChar*>(record->text);
    out->length = record->length;
    return SD_OK;
}

}  // namespace tavsd::internal
