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

TAVSD_PARSER(SDBooleanFromString, uint32_t*, tavsd::SDParseBoolean)
TAVSD_PARSER(SDHexBinaryFromString, uint32_t*, tavsd::SDParseHexBinary)

TAVSD_PARSER(SDLongFromString, int32_t*, tavsd::SDParseInt32)
TAVSD_PARSER(SDIntegerFromString, int32_t*, tavsd::SDParseInt32)
TAVSD_PARSER(SDIntFromString, int32_t*, tavsd::SDParseInt32)
TAVSD_PARSER(SDShortFromString, int16_t*, tavsd::SDParseInt16)
TAVSD_PARSER(SDByteFromString, int8_t*, tavsd::SDParseInt8)
TAVSD_PARSER(SDUnsignedLongFromString, uint32_t*, tavsd::SDParseUInt32)
TAVSD_PARSER(SDUnsignedIntFromString, uint32_t*, tavsd::SDParseUInt32)
TAVSD_PARSER(SDUnsignedShortFromString, uint16_t*, tavsd::SDParseUInt16)
TAVSD_PARSER(SDUnsignedByteFromString, uint8_t*, tavsd::SDParseUInt8)
TAVSD_PARSER(SDNonNegativeIntegerFromString, uint64_t*, tavsd::SDParseUInt64)
TAVSD_PARSER(SDPositiveIntegerFromString, uint64_t*, tavsd::SDParseUInt64)

TAVSD_PARSER(SDFloatFromString, float*, tavsd::SDParseFloat)
TAVSD_PARSER(SDDoubleFromString, double*, tavsd::SDParseDouble)

TAVSD_PARSER(SDStringFromString, SDChar*, tavsd::SDParseText)
TAVSD_PARSER(SDAnyUriFromString, SDChar*, tavsd::SDParseText)

TAVSD_PARSER(SDDateFromString, SDDate*, tavsd::SDParseDate)
TAVSD_PARSER(SDTimeFromString, SDTime*, tavsd::SDParseTime)
TAVSD_PARSER(SDDateTimeFromString, SDDateTime*, tavsd::SDParseDateTime)
TAVSD_PARSER(SDDurationFromString, SDDuration*, tavsd::SDParseDuration)

// Datatypes without a parser of their own.
TAVSD_PARSER(SDBase64BinaryFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDDecimalFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDEntitiesFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDGDayFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDGMonthDayFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDGMonthFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDGYearFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDGYearMonthFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDIdFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDIdRefFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDIdRefsFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDLanguageFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDNMTokensFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDNegativeIntegerFromString, void*, tavsd::SDParseNotImplemented)
TAVSD_PARSER(SDNonPositiveIntegerFromString, void*, tavsd::SDParseNotImplemented)

}  // extern "C"

#undef TAVSD_PARSER
