// The exported formatters, value to text, expanded from the datatype table:
// each exported row gives the entry point SD<Stem>ToString, whose value
// pointer has its kind's type (as the public header declares it) and which
// forwards to its kind's formatter. SDIntegerToString and
// SDUnsignedIntToString are entry points of their own that continue into
// SDIntToString and SDUnsignedLongToString (the table's forwarded rows).
#include "datatypes/converters.h"
#include "datatypes/datatype_table.h"
#include "datatypes/value_kinds.h"
#include "tavsd/tavsd.h"

#define TAVSD_FORMATTER(code, name, Kind, Stem)                                                               \
    SDAPI SDResult SD##Stem##ToString(tavsd::internal::kinds::Kind::FormattedValue value, SDStringRef* out) { \
        return tavsd::internal::kinds::Kind::format(value, out);                                              \
    }
#define TAVSD_FORWARDED_FORMATTER(code, name, Kind, Stem, Target)                                             \
    SDAPI SDResult SD##Stem##ToString(tavsd::internal::kinds::Kind::FormattedValue value, SDStringRef* out) { \
        return SD##Target##ToString(value, out);                                                              \
    }
#define TAVSD_NO_FORMATTER(code, name, Kind)

extern "C" {

TAVSD_DATATYPE_CODES(TAVSD_FORMATTER, TAVSD_FORWARDED_FORMATTER, TAVSD_NO_FORMATTER)

}  // extern "C"

#undef TAVSD_FORMATTER
#undef TAVSD_FORWARDED_FORMATTER
#undef TAVSD_NO_FORMATTER
