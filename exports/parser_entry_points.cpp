// The exported parsers, text to value, as a table: each row names the entry
// point, the type of its value pointer (as the public header declares it)
// and the converter it forwards to. Several names share one converter: long
// and integer are 32-bit here, string and anyURI copy the text, the 64-bit
// pair reads alike.
#include "datatypes/converters.h"
#include "tavsd/tavsd.h"

#define TAVSD_PARSER(name, Value, converter) \
    SDAPI SDResult name(const SDChar* text, Value value) { return converter(text, value); }

extern "C" {

TAVSD_PARSER(SDBooleanFromString, uint32_t*, tavsd::parseBoolean)
TAVSD_PARSER(SDHexBinaryFromString, uint32_t*, tavsd::parseHexBinary)

TAVSD_PARSER(SDLongFromString, int32_t*, tavsd::parseInt32)
TAVSD_PARSER(SDIntegerFromString, int32_t*, tavsd::parseInt32)
TAVSD_PARSER(SDIntFromString, int32_t*, tavsd::parseInt32)
TAVSD_PARSER(SDShortFromString, int16_t*, tavsd::parseInt16)
TAVSD_PARSER(SDByteFromString, int8_t*, tavsd::parseInt8)
TAVSD_PARSER(SDUnsignedLongFromString, uint32_t*, tavsd::parseUInt32)
TAVSD_PARSER(SDUnsignedIntFromString, uint32_t*, tavsd::parseUInt32)
TAVSD_PARSER(SDUnsignedShortFromString, uint16_t*, tavsd::parseUInt16)
TAVSD_PARSER(SDUnsignedByteFromString, uint8_t*, tavsd::parseUInt8)
TAVSD_PARSER(SDNonNegativeIntegerFromString, uint64_t*, tavsd::parseUInt64)
TAVSD_PARSER(SDPositiveIntegerFromString, uint64_t*, tavsd::parseUInt64)

TAVSD_PARSER(SDFloatFromString, float*, tavsd::parseFloat)
TAVSD_PARSER(SDDoubleFromString, double*, tavsd::parseDouble)

TAVSD_PARSER(SDStringFromString, SDChar*, tavsd::parseText)
TAVSD_PARSER(SDAnyUriFromString, SDChar*, tavsd::parseText)

TAVSD_PARSER(SDDateFromString, SDDate*, tavsd::parseDate)
TAVSD_PARSER(SDTimeFromString, SDTime*, tavsd::parseTime)
TAVSD_PARSER(SDDateTimeFromString, SDDateTime*, tavsd::parseDateTime)
TAVSD_PARSER(SDDurationFromString, SDDuration*, tavsd::parseDuration)

// Datatypes without a parser of their own.
TAVSD_PARSER(SDBase64BinaryFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDDecimalFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDEntitiesFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDGDayFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDGMonthDayFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDGMonthFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDGYearFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDGYearMonthFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDIdFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDIdRefFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDIdRefsFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDLanguageFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDNMTokensFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDNegativeIntegerFromString, void*, tavsd::parseNotImplemented)
TAVSD_PARSER(SDNonPositiveIntegerFromString, void*, tavsd::parseNotImplemented)

}  // extern "C"

#undef TAVSD_PARSER
