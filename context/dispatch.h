// The converter of each datatype code, one table per direction. Codes 58 and
// 59 are the schema's own (its callbacks convert), codes 61 and up convert
// nothing; a null entry converts nothing either.
#pragma once

#include <array>

#include "datatypes/converters.h"

namespace tavsd {

inline constexpr size_t SDConverterTableSize = 62;

extern const std::array<SDFromStringConverter, SDConverterTableSize> SDFromStringConverters;
extern const std::array<SDToStringConverter, SDConverterTableSize> SDToStringConverters;

}  // namespace tavsd
