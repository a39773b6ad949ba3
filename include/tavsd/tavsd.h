/*
 * tavsd: the schema registry, per-client contexts and the attribute value
 * converters. Every function returns an SDResult (SD_OK is 0). Pointers are
 * taken as valid unless a comment says a null is accepted.
 */
#ifndef TAVSD_TAVSD_H
#define TAVSD_TAVSD_H

#include "sdtypes.h"

#if defined(TAVSD_BUILDING_LIBRARY) && defined(__GNUC__)
#define SDAPI __attribute__((visibility("default")))
#else
#define SDAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Lifetime and registration ----------------------------------------- */

SDAPI SDResult SDInit(void);
SDAPI SDResult SDDeInit(void);
SDAPI SDResult SDRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);
SDAPI SDResult SDDeRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);

/* ---- Contexts ------------------------------------------------------------ */

SDAPI SDResult SDCreate(SDContext** context);
SDAPI SDResult SDDestroy(SDContext* context);
SDAPI SDResult SDGetNamespaceId(SDContext* context, const SDChar* uri, uint16_t* index);

/* ---- Queries ------------------------------------------------------------- */

SDAPI SDResult SDGetElementCount(SDContext* context, uint16_t ns, uint32_t* count);
SDAPI SDResult SDGetNodeInfo(SDContext* context, SDId id, void* nodeInfo);
SDAPI SDResult SDGetNodeFactory(SDContext* context, uint16_t ns, void** first, void** second);
SDAPI SDResult SDGetNamespaceUri(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
SDAPI SDResult SDGetNamespaceDTD(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
SDAPI SDResult SDGetNamespacePrefix(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
SDAPI SDResult SDGetNameFromId(SDContext* context, SDId id, const SDStringRef** name);
SDAPI SDResult SDGetElementIdFromName(SDContext* context, uint16_t ns, const SDChar* name, SDId* id);
SDAPI SDResult SDGetAttributeIdFromName(SDContext* context, uint16_t ns, SDId element, const SDChar* name, SDId* id);

/* ---- Attribute value conversion by datatype code ------------------------- */

SDAPI SDResult SDAttributeFromString(SDContext* context, SDId id, const SDChar* text, void* value);
SDAPI SDResult SDAttributeToString(SDContext* context, SDId id, const void* value, SDStringRef* out);

/* ---- Parsers: text to value ---------------------------------------------- */

SDAPI SDResult SDBooleanFromString(const SDChar* text, uint32_t* value);
SDAPI SDResult SDHexBinaryFromString(const SDChar* text, uint32_t* value);
SDAPI SDResult SDLongFromString(const SDChar* text, int32_t* value);
SDAPI SDResult SDIntegerFromString(const SDChar* text, int32_t* value);
SDAPI SDResult SDIntFromString(const SDChar* text, int32_t* value);
SDAPI SDResult SDShortFromString(const SDChar* text, int16_t* value);
SDAPI SDResult SDByteFromString(const SDChar* text, int8_t* value);
SDAPI SDResult SDUnsignedLongFromString(const SDChar* text, uint32_t* value);
SDAPI SDResult SDUnsignedIntFromString(const SDChar* text, uint32_t* value);
SDAPI SDResult SDUnsignedShortFromString(const SDChar* text, uint16_t* value);
SDAPI SDResult SDUnsignedByteFromString(const SDChar* text, uint8_t* value);
SDAPI SDResult SDNonNegativeIntegerFromString(const SDChar* text, uint64_t* value);
SDAPI SDResult SDPositiveIntegerFromString(const SDChar* text, uint64_t* value);
SDAPI SDResult SDFloatFromString(const SDChar* text, float* value);
SDAPI SDResult SDDoubleFromString(const SDChar* text, double* value);
SDAPI SDResult SDStringFromString(const SDChar* text, SDChar* value);
SDAPI SDResult SDAnyUriFromString(const SDChar* text, SDChar* value);
SDAPI SDResult SDDateFromString(const SDChar* text, SDDate* value);
SDAPI SDResult SDTimeFromString(const SDChar* text, SDTime* value);
SDAPI SDResult SDDateTimeFromString(const SDChar* text, SDDateTime* value);
SDAPI SDResult SDDurationFromString(const SDChar* text, SDDuration* value);

/* Not implemented: each returns SDERR_NOTIMPLEMENTED and touches nothing. */
SDAPI SDResult SDBase64BinaryFromString(const SDChar* text, void* value);
SDAPI SDResult SDDecimalFromString(const SDChar* text, void* value);
SDAPI SDResult SDEntitiesFromString(const SDChar* text, void* value);
SDAPI SDResult SDGDayFromString(const SDChar* text, void* value);
SDAPI SDResult SDGMonthDayFromString(const SDChar* text, void* value);
SDAPI SDResult SDGMonthFromString(const SDChar* text, void* value);
SDAPI SDResult SDGYearFromString(const SDChar* text, void* value);
SDAPI SDResult SDGYearMonthFromString(const SDChar* text, void* value);
SDAPI SDResult SDIdFromString(const SDChar* text, void* value);
SDAPI SDResult SDIdRefFromString(const SDChar* text, void* value);
SDAPI SDResult SDIdRefsFromString(const SDChar* text, void* value);
SDAPI SDResult SDLanguageFromString(const SDChar* text, void* value);
SDAPI SDResult SDNMTokensFromString(const SDChar* text, void* value);
SDAPI SDResult SDNegativeIntegerFromString(const SDChar* text, void* value);
SDAPI SDResult SDNonPositiveIntegerFromString(const SDChar* text, void* value);

/* ---- Formatters: value to text ------------------------------------------- */

SDAPI SDResult SDBooleanToString(const uint32_t* value, SDStringRef* out);
SDAPI SDResult SDHexBinaryToString(const uint32_t* value, SDStringRef* out);
SDAPI SDResult SDUnsignedLongToString(const uint32_t* value, SDStringRef* out);
SDAPI SDResult SDUnsignedIntToString(const uint32_t* value, SDStringRef* out);
SDAPI SDResult SDIntToString(const int32_t* value, SDStringRef* out);
SDAPI SDResult SDLongToString(const int32_t* value, SDStringRef* out);
SDAPI SDResult SDIntegerToString(const int32_t* value, SDStringRef* out);
SDAPI SDResult SDShortToString(const int16_t* value, SDStringRef* out);
SDAPI SDResult SDByteToString(const int8_t* value, SDStringRef* out);
SDAPI SDResult SDUnsignedShortToString(const uint16_t* value, SDStringRef* out);
SDAPI SDResult SDUnsignedByteToString(const uint8_t* value, SDStringRef* out);
SDAPI SDResult SDNonNegativeIntegerToString(const uint64_t* value, SDStringRef* out);
SDAPI SDResult SDPositiveIntegerToString(const uint64_t* value, SDStringRef* out);
SDAPI SDResult SDDoubleToString(const double* value, SDStringRef* out);
SDAPI SDResult SDFloatToString(const float* value, SDStringRef* out);
SDAPI SDResult SDStringToString(const SDHostText* const* value, SDStringRef* out);
SDAPI SDResult SDAnyUriToString(const SDHostText* const* value, SDStringRef* out);
SDAPI SDResult SDIdRefToString(const SDReference* const* value, SDStringRef* out);
SDAPI SDResult SDIdToString(const SDIdOwner* value, SDStringRef* out);
SDAPI SDResult SDDateToString(const SDDate* value, SDStringRef* out);
SDAPI SDResult SDTimeToString(const SDTime* value, SDStringRef* out);
SDAPI SDResult SDDateTimeToString(const SDDateTime* value, SDStringRef* out);
SDAPI SDResult SDDurationToString(const SDDuration* value, SDStringRef* out);

/* Not implemented: each returns SDERR_NOTIMPLEMENTED, out untouched. */
SDAPI SDResult SDBase64BinaryToString(const void* value, SDStringRef* out);
SDAPI SDResult SDDecimalToString(const void* value, SDStringRef* out);
SDAPI SDResult SDEntitiesToString(const void* value, SDStringRef* out);
SDAPI SDResult SDGDayToString(const void* value, SDStringRef* out);
SDAPI SDResult SDGMonthDayToString(const void* value, SDStringRef* out);
SDAPI SDResult SDGMonthToString(const void* value, SDStringRef* out);
SDAPI SDResult SDGYearToString(const void* value, SDStringRef* out);
SDAPI SDResult SDGYearMonthToString(const void* value, SDStringRef* out);
SDAPI SDResult SDIdRefsToString(const void* value, SDStringRef* out);
SDAPI SDResult SDLanguageToString(const void* value, SDStringRef* out);
SDAPI SDResult SDNMTokensToString(const void* value, SDStringRef* out);
SDAPI SDResult SDNegativeIntegerToString(const void* value, SDStringRef* out);
SDAPI SDResult SDNonPositiveIntegerToString(const void* value, SDStringRef* out);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVSD_TAVSD_H */
