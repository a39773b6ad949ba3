// The exported parsers, text to value: each forwards to the converter of its
// datatype. Several names share one converter (long and integer are 32-bit
// here, string and anyURI copy the text, the 64-bit pair reads alike).
#include "datatypes/converters.h"
#include "tavsd/tavsd.h"

extern "C" {

SDAPI SDResult SDBooleanFromString(const SDChar* text, uint32_t* value) { return tavsd::SDParseBoolean(text, value); }
SDAPI SDResult SDHexBinaryFromString(const SDChar* text, uint32_t* value) {
    return tavsd::SDParseHexBinary(text, value);
}

SDAPI SDResult SDLongFromString(const SDChar* text, int32_t* value) { return tavsd::SDParseInt32(text, value); }
SDAPI SDResult SDIntegerFromString(const SDChar* text, int32_t* value) { return tavsd::SDParseInt32(text, value); }
SDAPI SDResult SDIntFromString(const SDChar* text, int32_t* value) { return tavsd::SDParseInt32(text, value); }
SDAPI SDResult SDShortFromString(const SDChar* text, int16_t* value) { return tavsd::SDParseInt16(text, value); }
SDAPI SDResult SDByteFromString(const SDChar* text, int8_t* value) { return tavsd::SDParseInt8(text, value); }
SDAPI SDResult SDUnsignedLongFromString(const SDChar* text, uint32_t* value) {
    return tavsd::SDParseUInt32(text, value);
}
SDAPI SDResult SDUnsignedIntFromString(const SDChar* text, uint32_t* value) {
    return tavsd::SDParseUInt32(text, value);
}
SDAPI SDResult SDUnsignedShortFromString(const SDChar* text, uint16_t* value) {
    return tavsd::SDParseUInt16(text, value);
}
SDAPI SDResult SDUnsignedByteFromString(const SDChar* text, uint8_t* value) {
    return tavsd::SDParseUInt8(text, value);
}
SDAPI SDResult SDNonNegativeIntegerFromString(const SDChar* text, uint64_t* value) {
    return tavsd::SDParseUInt64(text, value);
}
SDAPI SDResult SDPositiveIntegerFromString(const SDChar* text, uint64_t* value) {
    return tavsd::SDParseUInt64(text, value);
}

SDAPI SDResult SDFloatFromString(const SDChar* text, float* value) { return tavsd::SDParseFloat(text, value); }
SDAPI SDResult SDDoubleFromString(const SDChar* text, double* value) { return tavsd::SDParseDouble(text, value); }

SDAPI SDResult SDStringFromString(const SDChar* text, SDChar* value) { return tavsd::SDParseText(text, value); }
SDAPI SDResult SDAnyUriFromString(const SDChar* text, SDChar* value) { return tavsd::SDParseText(text, value); }

SDAPI SDResult SDDateFromString(const SDChar* text, SDDate* value) { return tavsd::SDParseDate(text, value); }
SDAPI SDResult SDTimeFromString(const SDChar* text, SDTime* value) { return tavsd::SDParseTime(text, value); }
SDAPI SDResult SDDateTimeFromString(const SDChar* text, SDDateTime* value) {
    return tavsd::SDParseDateTime(text, value);
}
SDAPI SDResult SDDurationFromString(const SDChar* text, SDDuration* value) {
    return tavsd::SDParseDuration(text, value);
}

// Datatypes without a parser of their own.
#define TAVSD_NOT_IMPLEMENTED_PARSER(name) \
    SDAPI SDResult name(const SDChar* text, void* value) { return tavsd::SDParseNotImplemented(text, value); }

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

#undef TAVSD_NOT_IMPLEMENTED_PARSER

}  // extern "C"
