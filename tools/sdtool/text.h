// Text helpers of sdtool: UTF-8 (the terminal's) to UTF-16 (the library's)
// and back, result code names, and number spellings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace sdtool {

// UTF-8 to UTF-16 through the host's strict decoder, into `out` (whose
// capacity is reused). False when the text is not well-formed UTF-8 or holds
// a zero byte (which would end the library's text early); `badOffset` then
// names the first byte that is refused.
bool decodeUtf8(std::string_view utf8, std::u16string& out, size_t& badOffset);
// The same into a buffer that is reused from text to text: it grows to the
// longest text and is never cleared, so that decoding allocates nothing
// once it has seen that text.
class Utf16Text {
public:
    bool decode(std::string_view utf8, size_t& badOffset);
    const SDChar* data() const { return units_.data(); }  // zero-terminated
    size_t size() const { return length_; }
    std::u16string_view view() const { return {units_.data(), length_}; }

private:
    std::u16string units_;
    size_t length_ = 0;
};

// Why decodeUtf8 refused the text, in words: "byte 0xFF at offset 3 is not
// UTF-8".
std::string utf8Complaint(std::string_view utf8, size_t badOffset);
// The same, as a value; refused text throws CommandError (exit 1) naming
// `what` ("the text", "argument 3").
std::u16string toUtf16(std::string_view utf8, const char* what = "the text");
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);
std::string toUtf8(const SDChar* text, uint32_t length);
std::string toUtf8(const SDChar* zeroTerminated);

// "SDERR_BADCHAR", or "code 7" for a code that tavsd does not define (a
// provider's own).
std::string resultName(SDResult result);
// The name of a code that tavsd defines, or null.
const char* knownResultName(SDResult result);
// What the code means, in words.
std::string resultMeaning(SDResult result);
// "SDERR_BADCHAR (15)".
std::string resultLabel(SDResult result);

// Decimal or 0x-prefixed hexadecimal, the whole text, within [min, max].
std::optional<int64_t> parseSigned(std::string_view text, int64_t min, int64_t max);
std::optional<uint64_t> parseUnsigned(std::string_view text, uint64_t max);
// Locale-independent; also INF, -INF, NaN and the forms of strtod.
std::optional<double> parseReal(std::string_view text);

// Shortest text that reads back as the same value; INF, -INF, NaN.
std::string realText(double value);
std::string realText(float value);
std::string hexText(uint64_t value, int minimumDigits = 1);

// JSON string literal, quotes included.
std::string jsonQuoted(std::string_view utf8);

}  // namespace sdtool
