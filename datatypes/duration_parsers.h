// The two readings of a duration text behind parseDuration. The wide one
// takes the texts that documents hold (plain digits before each designator,
// the seconds perhaps with a fraction) with a fixed amount of work and no
// branch on their shape, where the processor offers the wide text
// instructions; it declines (returns false, the record unspecified) every
// other text. The plain one gives the parser's record and result for every
// text on its own. The tests and the fuzzer hold the two against each other.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd {

SDResult parseDurationPlain(const SDChar* text, SDDuration* duration);

// Only where hasWideTextInstructions(); false everywhere else.
bool parseDurationWide(const SDChar* text, SDDuration* duration);

}  // namespace tavsd
