// The exported formatters, value to text: each forwards to the converter of
// its datatype. SDIntegerToString and SDUnsignedIntToString are entry points
// of their own that continue into SDIntToString and SDUnsignedLongToString.
#include "datatypes/converters.h"
#include "tavsd/tavsd.h"

extern "C" {

SDAPI SDResult SDBooleanToString(const uint32_t* value, SDStringRef* out) {
    return tavsd::SDFormatBoolean(value, out);
}
SDAPI SDResult SDHexBinaryToString(const uint32_t* value, SDStringRef* out) {
    return tavsd::SDFormatHexBinary(value, out);
}

SDAPI SDResult SDIntToString(const int32_t* value, SDStringRef* out) { return tavsd::SDFormatInt32(value, out); }
SDAPI SDResult SDLongToString(const int32_t* value, SDStringRef* out) { return tavsd::SDFormatInt32(value, out); }
SDAPI SDResult SDIntegerToString(const int32_t* value, SDStringRef* out) { return SDIntToString(value, out); }
SDAPI SDResult SDShortToString(const int16_t* value, SDStringRef* out) { return tavsd::SDFormatInt16(value, out); }
SDAPI SDResult SDByteToString(const int8_t* value, SDStringRef* out) { return tavsd::SDFormatInt8(value, out); }
SDAPI SDResult SDUnsignedLongToString(const uint32_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt32(value, out);
}
SDAPI SDResult SDUnsignedIntToString(const uint32_t* value, SDStringRef* out) {
    return SDUnsignedLongToString(value, out);
}
SDAPI SDResult SDUnsignedShortToString(const uint16_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt16(value, out);
}
SDAPI SDResult SDUnsignedByteToString(const uint8_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt8(value, out);
}
// Both read the full 64 bits; positiveInteger writes 0 like any other value.
SDAPI SDResult SDNonNegativeIntegerToString(const uint64_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt64(value, out);
}
SDAPI SDResult SDPositiveIntegerToString(const uint64_t* value, SDStringRef* out) {
    return tavsd::SDFormatUInt64(value, out);
}

SDAPI SDResult SDDoubleToString(const double* value, SDStringRef* out) { return tavsd::SDFormatDouble(value, out); }
SDAPI SDResult SDFloatToString(const float* value, SDStringRef* out) { return tavsd::SDFormatFloat(value, out); }

SDAPI SDResult SDStringToString(const SDHostText* const* value, SDStringRef* out) {
    return tavsd::SDFormatText(value, out);
}
SDAPI SDResult SDAnyUriToString(const SDHostText* const* value, SDStringRef* out) {
    return tavsd::SDFormatText(value, out);
}

SDAPI SDResult SDIdRefToString(const SDReference* const* value, SDStringRef* out) {
    return tavsd::SDFormatIdRef(value, out);
}
SDAPI SDResult SDIdToString(const SDIdOwner* value, SDStringRef* out) { return tavsd::SDFormatId(value, out); }

SDAPI SDResult SDDateToString(const SDDate* value, SDStringRef* out) { return tavsd::SDFormatDate(value, out); }
SDAPI SDResult SDTimeToString(const SDTime* value, SDStringRef* out) { return tavsd::SDFormatTime(value, out); }
SDAPI SDResult SDDateTimeToString(const SDDateTime* value, SDStringRef* out) {
    return tavsd::SDFormatDateTime(value, out);
}
SDAPI SDResult SDDurationToString(const SDDuration* value, SDStringRef* out) {
    return tavsd::SDFormatDuration(value, out);
}

// Datatypes without a formatter of their own.
#define TAVSD_NOT_IMPLEMENTED_FORMATTER(name) \
    SDAPI SDResult name(const void* value, SDStringRef* out) { return tavsd::SDFormatNotImplemented(value, out); }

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

#undef TAVSD_NOT_IMPLEMENTED_FORMATTER

}  // extern "C"
