// The exact conversion behind the real-number parser: the C library's strtod
// in the "C" locale, on the text narrowed to 8 bits. The fast paths of
// real_parser.cpp hand it whatever they cannot decide.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::real_parser {

// The value of [first, last) narrowed unit by unit (units above 0xFF become
// the byte 0xFF) and read as if a terminator followed; a zero unit inside
// ends the text. A null `last` reads up to the terminator. Short texts are
// narrowed on the stack, long ones into a buffer from malloc; if that buffer
// cannot be had, the first 255 units are read (never a failure).
double exactConversion(const SDChar* first, const SDChar* last);

}  // namespace tavsd::real_parser
