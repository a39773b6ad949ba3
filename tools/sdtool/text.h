// Text helpers of sdtool: UTF-8 (the terminal's) to UTF-16 (the library's)
// and back, result code names, and number spellings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace sdtool {

// Invalid UTF-8 becomes U+FFFD, one per bad byte; code points above U+FFFF
// become surrogate pairs.
std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);
std::string toUtf8(const SDChar* text, uint32_t length);
std::string toUtf8(const SDChar* zeroTerminated);

// "SDERR_BADCHAR", or "code 7" for a code that tavsd does not define (a
// provider's own).
std::string resultName(SDResult result);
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
// For one-line, tab-separated output: backslash, tab, CR and LF escaped.
std::string tabSafe(std::string_view utf8);

}  // namespace sdtool
