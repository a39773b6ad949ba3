// The exact conversions behind the real-number parser, for what its fast
// paths cannot decide: the C library's strtod in the "C" locale, fed a
// compact equivalent of the number on the stack, and the payload rule of
// "nan(...)". No heap, whatever the length of the text.
#pragma once

#include <cstdint>

#include "tavsd/sdtypes.h"

namespace tavsd::internal::real_parser {

// The value of a scanned mantissa [first, last) (digits of the base with at
// most one '.', at least one digit) times 10^exponent, or for hexadecimal
// digits times 2^exponent, rounded as strtod rounds it. The digits beyond
// the first 800 significant ones only decide whether the rest is zero, which
// keeps every rounding decision of the full text.
double exactDecimal(bool negative, const SDChar* first, const SDChar* last, int64_t exponent);
double exactHexadecimal(bool negative, const SDChar* first, const SDChar* last, int64_t exponent);

// The quiet NaN of "nan(sequence)", where [first, last) is the sequence of
// letters, digits and '_' between the parentheses: a sequence that reads
// whole as an unsigned number (decimal, 0 octal or 0x hexadecimal, saturated
// at 2^64 - 1) puts its low 51 bits into the mantissa.
double nanWithPayload(bool negative, const SDChar* first, const SDChar* last);

}  // namespace tavsd::internal::real_parser
