/*
 * tavhost: the host platform layer that tavsd runs on. It stands where the
 * product's own utility and core libraries stand: process-wide global data
 * cells, the named-lock table, the install directory and provider pattern,
 * library loading, exception translation, the process heap, directory
 * search, the current directory, UTF-16 text helpers and the number
 * formatter. It is a shared library of its own so that its cells exist once
 * per process, whoever loads tavsd.
 *
 * Configuration (read with secure_getenv on every call, so a set-user-id
 * program ignores it):
 *   TAVSD_INSTALL_DIR       install directory reported by SNGetTechDir
 *   TAVSD_PROVIDER_PATTERN  text of string resource 0x10095 (default libsd*.so)
 */
#ifndef TAVSD_TAVHOST_H
#define TAVSD_TAVHOST_H

#include <stddef.h>
#include <stdint.h>

#include "tavsd/sdtypes.h"

#if defined(TAVHOST_BUILDING_LIBRARY) && defined(__GNUC__)
#define HOSTAPI __attribute__((visibility("default")))
#else
#define HOSTAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Global data cells ---------------------------------------------------- */

#define HOST_CELL_REGISTRY 24u  /* UTGetGlobalData: holds the registry pointer */
#define HOST_CELL_LOCK_TABLE 26u /* SYSGetGlobalData: the lock table */

/* Store the address of the cell in *address (for cell 24 a void**). */
HOSTAPI int32_t UTGetGlobalData(uint32_t cell, void** address);
HOSTAPI int32_t SYSGetGlobalData(uint32_t cell, void** address);

/* The named-lock table of cell 26. Any entry may be null (tests null them). The
 * default entries give one recursive lock per name, shared by every create of
 * that name and counted; a lock object lives for the whole process, so a
 * handle stays usable after its destroy. */
typedef struct SYSLockTable {
    void* (*create)(const char* name);
    void (*destroy)(void* lock);
    void (*lock)(void* lock);
    void (*unlock)(void* lock);
} SYSLockTable;

/* ---- Install directory, string resources, libraries ---------------------- */

#define HOST_STRING_PROVIDER_PATTERN 0x10095u

/* The install directory, always ending with '/', cut to size - 1 units. */
HOSTAPI int32_t SNGetTechDir(SDChar* buffer, uint32_t size);
/* 8-bit text of a string resource, cut to size - 1 bytes. */
HOSTAPI int32_t UTGetString(uint32_t id, char* buffer, uint32_t size, uint32_t flags);
/* dlopen(RTLD_NOW | RTLD_LOCAL) of a UTF-16 path; null on failure. */
HOSTAPI void* UTLoadLibraryNP(const SDChar* path, uint32_t flags);
HOSTAPI int32_t UTFreeLibraryNP(void* library);
HOSTAPI void* SNGetProcAddress(void* library, const char* name);
/* The loader's message for the last failed UTLoadLibraryNP on this thread. */
HOSTAPI const char* HostLastLoadError(void);

/* ---- Exception translation ------------------------------------------------- */

#define HOST_EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define HOST_EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define HOST_EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define HOST_EXCEPTION_FLOAT_FAULT 0xC0000090u
#define HOST_EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define HOST_EXCEPTION_CPP 0xE06D7363u

HOSTAPI int32_t SNTranslateException(uint32_t code);
/* Test seam: how many codes SNTranslateException received, and the last. */
HOSTAPI uint64_t HostTranslatedExceptionCount(uint32_t* lastCode);

/* ---- UTF-16 text helpers (no size passes: the caller guarantees the room) -- */

HOSTAPI int32_t SPBytesToString(SDChar* destination, const char* source);
HOSTAPI int32_t SPStringCopy(SDChar* destination, const SDChar* source);
HOSTAPI int32_t SPStringConcat(SDChar* destination, const SDChar* source);

/* ---- Process heap ---------------------------------------------------------- */

HOSTAPI void* HostHeapAlloc(size_t size);
/* Null on failure; the old block then stays valid and unchanged. */
HOSTAPI void* HostHeapReAlloc(void* block, size_t size);
HOSTAPI void HostHeapFree(void* block);
/* Test seam: the nth allocation or re-allocation from now (1 = the next) fails;
 * 0 turns failure off. Counts and blocks in use cover every thread. */
HOSTAPI void HostHeapFailAt(uint64_t nth);
HOSTAPI uint64_t HostHeapAllocationCount(void);
HOSTAPI int64_t HostHeapBlocksInUse(void);

/* ---- Directory search, current directory, file open test ------------------- */

#define HOST_INVALID_SEARCH ((void*)0)
#define HOST_PATH_ROOM 260u

typedef struct HostFindData {
    SDChar fileName[HOST_PATH_ROOM];
} HostFindData;

/* pattern: a directory ending with '/' followed by a shell glob of file
 * names. Matching names come in ascending byte order; HOST_INVALID_SEARCH
 * when nothing matches or the directory cannot be read. */
HOSTAPI void* HostFindFirstFile(const SDChar* pattern, HostFindData* data);
/* 1 with the next name, 0 when none is left. */
HOSTAPI int32_t HostFindNextFile(void* search, HostFindData* data);
HOSTAPI int32_t HostFindClose(void* search);

/* Units written, 0 on failure. */
HOSTAPI uint32_t HostGetCurrentDirectory(uint32_t size, SDChar* buffer);
/* 1 on success, 0 on failure. */
HOSTAPI int32_t HostSetCurrentDirectory(const SDChar* directory);
/* 1 when the file exists and can be opened (then closed again), else 0. */
HOSTAPI int32_t HostFileOpenTest(const SDChar* path);

#ifdef __cplusplus
} /* extern "C" */
#endif

#include "tavhost_format.h"

#endif /* TAVSD_TAVHOST_H */
