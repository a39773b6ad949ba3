// The reading primitives that every parser of this folder shares: the two
// ways a piece of UTF-16 text ends, and the value of a decimal digit.
// Everything here is inline and allocates nothing.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// A zero-terminated text: at(p) is the unit at p.
struct TerminatedText {
    static SDChar at(const SDChar* p) { return *p; }
};

// The piece [.., last) of a text, read as if a terminator stood at last; a
// zero unit inside the piece ends it as it ends any text. The temporal
// parsers hand their fields over this way instead of cutting copies.
struct TextSpan {
    const SDChar* last;
    SDChar at(const SDChar* p) const { return p == last ? SDChar{0} : *p; }
};

// The value of a decimal digit, or a number above 9 for any other unit: one
// unsigned comparison tests and converts at once.
constexpr unsigned decimalDigitValue(SDChar unit) { return static_cast<unsigned>(unit) - u'0'; }

}  // namespace tavsd::internal
