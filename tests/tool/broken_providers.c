/* Provider modules that the scan passes over, each in its own way, for the
 * `sdtool providers` tests. Built once per module with one of the
 * BROKEN_* macros defined, without sanitizers: the fault is meant. */
#include <stdint.h>

#include "schema_record.h"

#define EXPORT __attribute__((visibility("default")))

#if defined(BROKEN_STALL)
#include <unistd.h>
#endif

EXPORT uint32_t SDGetSchemaCount(void) {
#if defined(BROKEN_GREEDY)
    return 0xFFFFFFFFu; /* more than any module may claim */
#elif defined(BROKEN_MANY)
    return SD_MAX_MODULE_SCHEMAS; /* as many as a module may have, each complete */
#elif defined(BROKEN_STALL)
    for (;;) pause(); /* never returns */
#else
    return 2;
#endif
}

#if defined(BROKEN_RECORD)
/* Schema 0 is complete; schema 1 has no namespace number. */
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    SupportFillSchema(info, index == 0 ? 40 : 0, "urn:test:broken-record", index);
    return SD_OK;
}
#endif
#if defined(BROKEN_MANY)
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    SupportFillSchema(info, (uint16_t)(100 + index), "urn:test:many-records-of-one-provider-", index);
    return SD_OK;
}
#endif
#if defined(BROKEN_STALL)
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    (void)index;
    (void)info;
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
#if defined(BROKEN_ALARM)
/* Ignores SIGALRM in its constructor and then waits for ever: only a time
 * limit that the loading process does not control can end it. */
#include <signal.h>
#include <unistd.h>
__attribute__((constructor)) static void waitForEver(void) {
    signal(SIGALRM, SIG_IGN);
    for (;;) pause();
}
EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    (void)index;
    (void)info;
    return SD_OK;
}
#endif
