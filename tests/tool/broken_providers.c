/* Provider modules that the scan passes over, each in its own way, for the
 * `sdtool providers` tests. Built once per module with one of the
 * BROKEN_* macros defined, without sanitizers: the fault is meant. */
#include <stdint.h>

#include "tavsd/sdtypes.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT uint32_t SDGetSchemaCount(void) {
#if defined(BROKEN_GREEDY)
    return 0xFFFFFFFFu; /* more than any module may claim */
#else
    return 2;
#endif
}

#if defined(BROKEN_RECORD)
static SDResult name(SDId id, const SDStringRef** out) {
    (void)id;
    *out = 0;
    return SDERR_NOTFOUND;
}
static SDResult element(const SDChar* text, SDId* id) {
    (void)text;
    (void)id;
    return SDERR_NOTFOUND;
}
static SDResult attribute(SDId e, const SDChar* text, SDId* id) {
    (void)e;
    (void)text;
    (void)id;
    return SDERR_NOTFOUND;
}
static SDResult from(SDId id, const SDChar* text, void* value) {
    (void)id;
    (void)text;
    (void)value;
    return SDERR_NOTFOUND;
}
static SDResult to(SDId id, const void* value, SDStringRef* out) {
    (void)id;
    (void)value;
    (void)out;
    return SDERR_NOTFOUND;
}
static int factory;

/* Schema 0 is complete; schema 1 has no namespace number. */
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    static const SDChar uri[] = u"urn:test:broken-record";
    info->namespaceNumber = index == 0 ? 40 : 0;
    for (int i = 0; uri[i] != 0; ++i) info->uri[i] = uri[i];
    info->uri[sizeof uri / sizeof uri[0] - 1] = (SDChar)(u'0' + index);
    info->uriLength = sizeof uri / sizeof uri[0];
    info->nodeFactory[0] = &factory;
    info->nodeFactory[1] = &factory;
    info->getNameFromId = name;
    info->getElementIdFromName = element;
    info->getAttributeIdFromName = attribute;
    info->attributeFromString58 = from;
    info->attributeFromString59 = from;
    info->attributeToString58 = to;
    info->attributeToString59 = to;
    return SD_OK;
}
#endif
#if defined(BROKEN_FAULT)
/* Writes through a null pointer, as a provider with a bug would. */
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    volatile uint32_t* volatile nowhere = 0; /* the compiler cannot tell it is null */
    *nowhere = index;
    (void)info;
    return SD_OK;
}
#endif
#if defined(BROKEN_GREEDY)
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    (void)index;
    (void)info;
    return SD_OK;
}
#endif
/* BROKEN_NO_INFO: SDGetSchemaInfo is missing. */
#if defined(BROKEN_CONSTRUCTOR)
/* Faults while the dynamic loader runs its constructors: no process that
 * loads it survives. */
__attribute__((constructor)) static void faultWhileLoading(void) {
    volatile uint32_t* volatile nowhere = 0; /* the compiler cannot tell it is null */
    *nowhere = 1;
}
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    (void)index;
    (void)info;
    return SD_OK;
}
#endif
