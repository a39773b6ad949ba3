// The exported parsers, text to value, expanded from the datatype table:
// each exported row gives the entry point SD<Stem>FromString, whose value
// pointer has its kind's type (as the public header declares it) and which
// forwards to its kind's parser. Several names share one converter: long
// and integer are 32-bit here, string and anyURI copy the text, the 64-bit
// pair reads alike.
#include "datatypes/converters.h"
#include "datatypes/datatype_table.h"
#include "datatypes/value_kinds.h"
#include "tavsd/tavsd.h"

#define TAVSD_PARSER(code, name, Kind, Stem, ...)                                                              \
    SDAPI SDResult SD##Stem##FromString(const SDChar* text, tavsd::internal::kinds::Kind::ParsedValue value) { \
        return tavsd::internal::kinds::Kind::parse(text, value);                                               \
    }
#define TAVSD_NO_PARSER(code, name, Kind)

extern "C" {

TAVSD_DATATYPE_CODES(TAVSD_PARSER, TAVSD_PARSER, TAVSD_NO_PARSER)

}  // extern "C"

#undef TAVSD_PARSER
#undef TAVSD_NO_PARSER
