// The exported formatters, value to text, as a table: each row names the
// entry point, the type of its value pointer (as the public header declares
// it) and what it forwards to. SDIntegerToString and SDUnsignedIntToString
// are entry points of their own that continue into SDIntToString and
// SDUnsignedLongToString.
#include "datatypes/converters.h"
#include "tavsd/tavsd.h"

#define TAVSD_FORMATTER(name, Value, converter) \
    SDAPI SDResult name(Value value, SDStringRef* out) { return converter(value, out); }

extern "C" {

TAVSD_FORMATTER(SDBooleanToString, const uint32_t*, tavsd::formatBoolean)
TAVSD_FORMATTER(SDHexBinaryToString, const uint32_t*, tavsd::formatHexBinary)

TAVSD_FORMATTER(SDUnsignedLongToString, const uint32_t*, tavsd::formatUInt32)
TAVSD_FORMATTER(SDUnsignedIntToString, const uint32_t*, SDUnsignedLongToString)
TAVSD_FORMATTER(SDIntToString, const int32_t*, tavsd::formatInt32)
TAVSD_FORMATTER(SDLongToString, const int32_t*, tavsd::formatInt32)
TAVSD_FORMATTER(SDIntegerToString, const int32_t*, SDIntToString)
TAVSD_FORMATTER(SDShortToString, const int16_t*, tavsd::formatInt16)
TAVSD_FORMATTER(SDByteToString, const int8_t*, tavsd::formatInt8)
TAVSD_FORMATTER(SDUnsignedShortToString, const uint16_t*, tavsd::formatUInt16)
TAVSD_FORMATTER(SDUnsignedByteToString, const uint8_t*, tavsd::formatUInt8)
// Both read the full 64 bits; positiveInteger writes 0 like any other value.
TAVSD_FORMATTER(SDNonNegativeIntegerToString, const uint64_t*, tavsd::formatUInt64)
TAVSD_FORMATTER(SDPositiveIntegerToString, const uint64_t*, tavsd::formatUInt64)

TAVSD_FORMATTER(SDDoubleToString, const double*, tavsd::formatDouble)
TAVSD_FORMATTER(SDFloatToString, const float*, tavsd::formatFloat)

TAVSD_FORMATTER(SDStringToString, const SDHostText* const*, tavsd::formatText)
TAVSD_FORMATTER(SDAnyUriToString, const SDHostText* const*, tavsd::formatText)

TAVSD_FORMATTER(SDIdRefToString, const SDReference* const*, tavsd::formatIdRef)
TAVSD_FORMATTER(SDIdToString, const SDIdOwner*, tavsd::formatId)

TAVSD_FORMATTER(SDDateToString, const SDDate*, tavsd::formatDate)
TAVSD_FORMATTER(SDTimeToString, const SDTime*, tavsd::formatTime)
TAVSD_FORMATTER(SDDateTimeToString, const SDDateTime*, tavsd::formatDateTime)
TAVSD_FORMATTER(SDDurationToString, const SDDuration*, tavsd::formatDuration)

// Datatypes without a formatter of their own.
TAVSD_FORMATTER(SDBase64BinaryToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDDecimalToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDEntitiesToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDGDayToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDGMonthDayToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDGMonthToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDGYearToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDGYearMonthToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDIdRefsToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDLanguageToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDNMTokensToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDNegativeIntegerToString, const void*, tavsd::formatNotImplemented)
TAVSD_FORMATTER(SDNonPositiveIntegerToString, const void*, tavsd::formatNotImplemented)

}  // extern "C"

#undef TAVSD_FORMATTER
