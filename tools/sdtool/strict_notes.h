// Notes on texts that have a valid XML Schema lexical form but name no value
// of the type: a calendar date that does not exist (2024-02-30), or a real
// number beyond the type's range that the library reads as an infinity
// (1e400). The library accepts both; a validating reader would not.
#pragma once

#include <string_view>

#include "datatypes.h"

namespace sdtool {

// The note for `text`, already known to be a valid lexical form of `kind`;
// null when its value exists. Date and DateTime are judged by the calendar,
// Float and Double by their range; other kinds get none.
const char* valueSpaceNote(ValueKind kind, std::string_view text);

}  // namespace sdtool
