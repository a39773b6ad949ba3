// ID and IDREF: the text of the referenced host record when there is one,
// otherwise "ID" and the reference's number in hexadecimal, least
// significant nibble first. Both write straight into the caller's buffer.

#include <cstdint>

#include "datatypes/converters.h"
#include "datatypes/formatter_digits.h"

namespace tavsd::internal {
namespace {

// "ID", up to eight digits and the terminator: the fallback asks for this
// whatever the number.
constexpr uint32_t kFallbackRoom = 12;

const SDHostText* referencedText(const SDReference* reference) {
    if (reference == nullptr) return nullptr;
    switch (reference->kind) {
        case 0: return reference->payload.target->text;
        case 2:
        case 4: return reference->payload.text;
        default: return nullptr;
    }
}

// Only asked when referencedText found none, so kinds 2 and 4 count as 0.
uint32_t referencedNumber(const SDReference* reference) {
    if (reference == nullptr) return 0;
    switch (reference->kind) {
        case 0: return reference->payload.target->number;
        case 1:
        case 3: return reference->payload.number;
        default: return 0;
    }
}

SDResult copyHostText(const SDHostText* source, SDStringRef* out) {
    const uint32_t length = source->length;
    const uint32_t capacity = out->length;
    out->length = length;
    if (length >= capacity) return SDERR_BUFFERTOOSMALL;
    // The host's text runs on past the record's declared array.
    const SDChar* from = source->text;
    SDChar* text = out->text;
    for (uint32_t i = 0; i < length; ++i) text[i] = from[i];
    text[length] = 0;
    return SD_OK;
}

SDResult writeFallback(uint32_t number, SDStringRef* out) {
    if (out->length < kFallbackRoom) return SDERR_BUFFERTOOSMALL;
    SDChar* text = out->text;
    text[0] = u'I';
    text[1] = u'D';
    uint32_t length = 2;
    do {
        text[length++] = kHexDigits[number & 0xF];
        number >>= 4;
    } while (number != 0);
    text[length] = 0;
    out->length = length;
    return SD_OK;
}

SDResult formatReference(const SDReference* reference, SDStringRef* out) {
    if (const SDHostText* text = referencedText(reference)) return copyHostText(text, out);
    return writeFallback(referencedNumber(reference), out);
}

}  // namespace

SDResult formatIdRef(const void* value, SDStringRef* out) {
    return formatReference(*static_cast<const SDReference* const*>(value), out);
}

SDResult formatId(const void* value, SDStringRef* out) {
    const auto* owner = static_cast<const SDIdOwner*>(value);
    return formatReference(owner != nullptr ? owner->reference : nullptr, out);
}

}  // namespace tavsd::internal
