// Boolean, hexBinary and the plain text types, text to value. Each is one
// pass over the text; none allocates.
#include "datatypes/converters.h"

namespace tavsd::internal {
namespace {

// The one text that reads as false; every other text is true.
constexpr SDChar falseText[] = u"false";

// Value of each unit as a hexadecimal digit, or noHexDigit.
constexpr uint8_t noHexDigit = 0xFF;
struct HexDigitTable {
    uint8_t value[128];
    constexpr HexDigitTable() : value() {
        for (auto& entry : value) entry = noHexDigit;
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<uint8_t>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<uint8_t>(c - 'A' + 10);
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<uint8_t>(c - 'a' + 10);
    }
};
constexpr HexDigitTable hexDigits;

}  // namespace

// Unit by unit rather than as a u16string_view: the comparison stops at the
// first difference instead of measuring the whole text first.
SDResult parseBoolean(const SDChar* text, void* value) {
    size_t i = 0;
    while (falseText[i] != 0 && text[i] == falseText[i]) ++i;
    const bool isFalse = falseText[i] == 0 && text[i] == 0;
    *static_cast<uint32_t*>(value) = isFalse ? 0u : 1u;
    return SD_OK;
}

// A number, not a byte sequence: digits shift in from the right, so a long
// text keeps the value of its last eight digits.
SDResult parseHexBinary(const SDChar* text, void* value) {
    uint32_t* const result = static_cast<uint32_t*>(value);
    uint32_t running = 0;
    for (; *text != 0; ++text) {
        const uint8_t digit = *text < 128 ? hexDigits.value[*text] : noHexDigit;
        if (digit == noHexDigit) {
            *result = running;
            return SDERR_BADCHAR;
        }
        running = (running << 4) | digit;
    }
    *result = running;
    return SD_OK;
}

// The caller's buffer has room for the text and its terminator; the copy
// includes the terminator. One pass, where measuring and then copying would
// read the text twice.
SDResult parseText(const SDChar* text, void* value) {
    SDChar* out = static_cast<SDChar*>(value);
    do {
        *out++ = *text;
    } while (*text++ != 0);
    return SD_OK;
}

}  // namespace tavsd::internal
