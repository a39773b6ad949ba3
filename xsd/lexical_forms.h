// Lexical checks of the XML Schema types that the library does not convert,
// and the exact decimal reading that range and digit facets compare. All
// work on UTF-16 text already normalised for white space, and allocate
// nothing.
#ifndef TAVSD_XSD_LEXICAL_FORMS_H
#define TAVSD_XSD_LEXICAL_FORMS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "builtin_types.h"

namespace tavsd::xsd {

// Whether text is of the lexical form (sign applies to Lexical::Integer).
bool lexicallyValid(Lexical lexical, Sign sign, std::u16string_view text);

// Name characters (XML 1.0 fifth edition).
bool isNameStartChar(uint32_t c);
bool isNameChar(uint32_t c);

// A decimal number in parts: digits without leading zeros in the integer
// part and without trailing zeros in the fraction, so that comparing two is
// comparing their parts. Views into the text it was read from.
struct DecimalValue {
    bool negative = false;
    std::u16string_view integer;   // "" for zero integer part
    std::u16string_view fraction;  // "" for none
};
// Reads [+-]?digits[.digits] (at least one digit); false otherwise.
bool readDecimal(std::u16string_view text, DecimalValue& value);
// -1, 0, 1.
int compareDecimal(const DecimalValue& a, const DecimalValue& b);
// totalDigits and fractionDigits as the facets count them.
size_t totalDigits(const DecimalValue& value);
inline size_t fractionDigits(const DecimalValue& value) { return value.fraction.size(); }

// Characters (code points) of UTF-16 text.
size_t codePointCount(std::u16string_view text);

// Octets of a valid hexBinary or base64Binary text.
size_t binaryOctets(ValueKind kind, Lexical lexical, std::u16string_view text);

// Normalises text by rule into buffer (capacity units); returns the view of
// the result, which is text itself when nothing changes; an empty view with
// *overflow set when the buffer is too small.
std::u16string_view normaliseWhiteSpace(WhiteSpace rule, std::u16string_view text, char16_t* buffer, size_t capacity,
                                        bool* overflow);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_LEXICAL_FORMS_H
