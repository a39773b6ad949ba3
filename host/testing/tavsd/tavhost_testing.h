/*
 * Test seams of the host layer. libtavhost.so exports them so that tests can
 * make the heap or the number formatter fail, count what the host was handed
 * and check that every block and lock handle was given back; nothing of
 * tavsd calls them. This header belongs to the build tree only and is not
 * installed.
 */
#ifndef TAVSD_TAVHOST_TESTING_H
#define TAVSD_TAVHOST_TESTING_H

#include "tavsd/tavhost.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Named locks ------------------------------------------------------------ */

/* The default entries of the lock table, for a test that wants them back
 * after overwriting. */
HOSTAPI void HostDefaultLockTable(SYSLockTable* table);
/* Handles of the named lock given out by create and not yet given up by
 * destroy (0 for a name never created). */
HOSTAPI uint32_t HostLockHandles(const char* name);

/* ---- Exception translation --------------------------------------------------- */

/* How many codes SNTranslateException received, and the last. */
HOSTAPI uint64_t HostTranslatedExceptionCount(uint32_t* lastCode);

/* ---- Process heap ------------------------------------------------------------ */

/* The nth allocation or re-allocation from now (1 = the next) fails; 0 turns
 * failure off. Counts and blocks in use cover every thread. */
HOSTAPI void HostHeapFailAt(uint64_t nth);
HOSTAPI uint64_t HostHeapAllocationCount(void);
HOSTAPI int64_t HostHeapBlocksInUse(void);

/* ---- Number formatter -------------------------------------------------------- */

/*
 * The next count calls of HostFormatNumber, on any thread, return 0. Each of
 * them leaves partial (zero-terminated, up to 63 units, cut to the string's
 * room) in its string, or, with partial null, leaves the string as it was. A
 * count of 0 ends the failures. Call it while no other thread is formatting.
 */
HOSTAPI void HostNumberFormatFailNext(uint32_t count, const SDChar* partial);

/* ---- Processor level ---------------------------------------------------------- */

/*
 * Caps the level the converters choose their readings by, as TAVSD_MAX_LEVEL
 * does, from the next conversion on: HOST_LEVEL_PLAIN, HOST_LEVEL_SSE2 or
 * HOST_LEVEL_AVX512 (never above what the processor runs); any other value
 * gives back the cap of the environment. Returns the level now in force.
 * Call it while no other thread is converting.
 */
#define HOST_LEVEL_PLAIN 0u
#define HOST_LEVEL_SSE2 1u
#define HOST_LEVEL_AVX512 2u
#define HOST_LEVEL_UNCAPPED 0xFFu
HOSTAPI uint32_t HostCapProcessorLevel(uint32_t level);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVSD_TAVHOST_TESTING_H */
