/*
 * tavhost: the platform layer that tavsd runs on. It gives the library every
 * service it takes from outside its own code: process-wide global data
 * cells, the named-lock table, the install directory and provider pattern,
 * library loading, exception translation, the process heap, directory
 * search, the current directory, UTF-16 text helpers and the number
 * formatter. It is a shared library of its own so that its cells exist once
 * per process, whoever loads tavsd.
 *
 * Configuration (read with secure_getenv on every call, so a set-user-id
 * program ignores it):
 *   TAVSD_INSTALL_DIR       install directory reported by SNGetTechDir
 *                           (default: the folder tavsd/providers/ in the
 *                           folder that holds libtavhost.so; a relative
 *                           setting is taken from the current directory)
 *   TAVSD_PROVIDER_PATTERN  text of string resource 0x10095 (default libsd*.so)
 * An empty variable counts as unset.
 *
 * Paths are UTF-16 here and UTF-8 on the file system; a path that is not
 * valid UTF-16 (a lone surrogate) fails the operation.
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

#define HOST_CELL_REGISTRY 24u   /* UTGetGlobalData: holds the registry pointer */
#define HOST_CELL_LOCK_TABLE 26u /* SYSGetGlobalData: the lock table */

/* Store the address of the cell in *address (for cell 24 a void**). */
HOSTAPI int32_t UTGetGlobalData(uint32_t cell, void** address);
HOSTAPI int32_t SYSGetGlobalData(uint32_t cell, void** address);

/* The named-lock table of cell 26. Any entry may be null (tests null them). The
 * default entries give one recursive lock per name, shared by every create of
 * that name and counted; a lock object lives for the whole process, so a
 * handle stays usable after its destroy. A null handle names no lock: the
 * default lock, unlock and destroy do nothing with it. Tests reach the
 * default entries and the handle counts through tavhost_testing.h, a header
 * of the build tree.
 *
 * fork: the default locks are not taken around fork, so the table imposes no
 * order on how the host nests them. In the child, every lock that the forking
 * thread held stays held by it, at the same depth, and every other lock is
 * free; what another thread was changing under such a lock may be half
 * changed, and the child must not rely on it (as with any lock after fork).
 * tavsd takes its own lock around fork, so its registry is whole in the
 * child. */
typedef struct SYSLockTable {
    void* (*create)(const char* name);
    void (*destroy)(void* lock);
    void (*lock)(void* lock);
    void (*unlock)(void* lock);
} SYSLockTable;

/* ---- Install directory, string resources, libraries ---------------------- */

#define HOST_STRING_PROVIDER_PATTERN 0x10095u

/* The install directory as an absolute path ending with '/'. 0 on success;
 * when it does not fit in size units with its terminator, or cannot be told,
 * an empty text and a nonzero result (a shortened path names another
 * folder). */
HOSTAPI int32_t SNGetTechDir(SDChar* buffer, uint32_t size);
/* 8-bit (UTF-8) text of a string resource. 0 on success; an unknown id or a
 * text that does not fit in size bytes with its terminator gives an empty
 * text and a nonzero result. */
HOSTAPI int32_t UTGetString(uint32_t id, char* buffer, uint32_t size, uint32_t flags);
/* dlopen(RTLD_NOW | RTLD_LOCAL) of a UTF-16 path; null on failure, and for
 * a path that is empty or not valid UTF-16. */
HOSTAPI void* UTLoadLibraryNP(const SDChar* path, uint32_t flags);
HOSTAPI int32_t UTFreeLibraryNP(void* library);
/* Null when absent, and for a null library. */
HOSTAPI void* SNGetProcAddress(void* library, const char* name);
/* The loader's message for the latest UTLoadLibraryNP on this thread: empty
 * after a success; valid until the thread's next UTLoadLibraryNP. */
HOSTAPI const char* HostLastLoadError(void);
/* Copies the file name the loader knows a library by into buffer (cut to
 * size bytes with the terminator). 1 on success; 0 and an empty text for a
 * null library or one the loader does not know. */
HOSTAPI int32_t HostLibraryName(void* library, char* buffer, uint32_t size);

/* ---- Exception translation ------------------------------------------------- */

#define HOST_EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define HOST_EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define HOST_EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define HOST_EXCEPTION_FLOAT_FAULT 0xC0000090u
#define HOST_EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define HOST_EXCEPTION_CPP 0xE06D7363u

HOSTAPI int32_t SNTranslateException(uint32_t code);

/* ---- UTF-16 text helpers (no size passes: the caller guarantees the room) -- */

/* 8-bit text is UTF-8; a byte that begins no well-formed sequence becomes
 * U+FFFD. The destination needs as many units as the source has bytes, plus
 * the terminator. */
HOSTAPI int32_t SPBytesToString(SDChar* destination, const char* source);
HOSTAPI int32_t SPStringCopy(SDChar* destination, const SDChar* source);
HOSTAPI int32_t SPStringConcat(SDChar* destination, const SDChar* source);

/* Strict UTF-8 to UTF-16, the decoder behind the host's own paths: no
 * overlong form, no surrogate, nothing above U+10FFFF. Writes the text and a
 * terminator into at most room units of buffer and returns the units before
 * the terminator. -1 when a byte begins no well-formed sequence (*badOffset,
 * when not null, receives its offset) or when the text does not fit
 * (*badOffset receives length); the buffer then holds an empty text when
 * room > 0. A text of n bytes never needs more than n + 1 units. */
HOSTAPI long HostUtf8ToUtf16(const char* bytes, size_t length, SDChar* buffer, size_t room, size_t* badOffset);

/* ---- Process heap ---------------------------------------------------------- */

HOSTAPI void* HostHeapAlloc(size_t size);
/* Null on failure; the old block then stays valid and unchanged. */
HOSTAPI void* HostHeapReAlloc(void* block, size_t size);
HOSTAPI void HostHeapFree(void* block);

/* ---- Directory search, current directory, file open test ------------------- */

#define HOST_INVALID_SEARCH ((void*)0)
#define HOST_PATH_ROOM 260u

typedef struct HostFindData {
    SDChar fileName[HOST_PATH_ROOM];
} HostFindData;

/* pattern: a directory ending with '/' followed by a shell glob of file
 * names (fnmatch, '*' matching no leading dot). Matching names come in
 * ascending byte order; a name that is not valid UTF-8 is passed over.
 * HOST_INVALID_SEARCH when nothing matches, the directory cannot be read, or
 * the pattern names no directory (the current one is never searched). */
HOSTAPI void* HostFindFirstFile(const SDChar* pattern, HostFindData* data);
/* 1 with the next name, 0 when none is left. */
HOSTAPI int32_t HostFindNextFile(void* search, HostFindData* data);
HOSTAPI int32_t HostFindClose(void* search);

/* Units written before the terminator; 0 (and an empty text) on failure,
 * also when the directory does not fit in size units with its terminator. */
HOSTAPI uint32_t HostGetCurrentDirectory(uint32_t size, SDChar* buffer);
/* 1 on success, 0 on failure. */
HOSTAPI int32_t HostSetCurrentDirectory(const SDChar* directory);
/* 1 when the name opens (no read access asked, then closed again) and is a
 * regular file, else 0: a directory or a FIFO is never a library. */
HOSTAPI int32_t HostFileOpenTest(const SDChar* path);

#ifdef __cplusplus
} /* extern "C" */
#endif

#include "tavhost_format.h"

#endif /* TAVSD_TAVHOST_H */
