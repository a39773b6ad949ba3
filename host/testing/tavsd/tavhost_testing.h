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

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVSD_TAVHOST_TESTING_H */
