// The single converter of every datatype that has no converter of its own:
// it reads and writes nothing, in either direction.
#include "datatypes/converters.h"
#include "tavsd/tavsd.h"

namespace tavsd {

SDResult SDParseNotImplemented(const SDChar*, void*) { return SDERR_NOTIMPLEMENTED; }
SDResult SDFormatNotImplemented(const void*, SDStringRef*) { return SDERR_NOTIMPLEMENTED; }

}  // namespace tavsd

#define TAVSD_NOT_IMPLEMENTED_PARSER(name) \
    SDAPI SDResult name(const SDChar* text, void* value) { return tavsd::SDParseNotImplemented(text, value); }
#define TAVSD_NOT_IMPLEMENTED_FORMATTER(name) \
    SDAPI SDResult name(const void* value, SDStringRef* out) { return tavsd::SDFormatNotImplemented(value, out); }

extern "C" {

TAVSD_NOT_IMPLEMENTED_PARSER(SDBase64BinaryFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDDecimalFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDEntitiesFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDGDayFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDGMonthDayFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDGMonthFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDGYearFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDGYearMonthFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDIdFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDIdRefFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDIdRefsFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDLanguageFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDNMTokensFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDNegativeIntegerFromString)
TAVSD_NOT_IMPLEMENTED_PARSER(SDNonPositiveIntegerFromString)

TAVSD_NOT_IMPLEMENTED_FORMATTER(SDBase64BinaryToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDDecimalToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDEntitiesToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDGDayToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDGMonthDayToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDGMonthToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDGYearToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDGYearMonthToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDIdRefsToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDLanguageToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDNMTokensToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDNegativeIntegerToString)
TAVSD_NOT_IMPLEMENTED_FORMATTER(SDNonPositiveIntegerToString)

}  // extern "C"
