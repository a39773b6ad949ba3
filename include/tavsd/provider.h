/** @file
 * What a provider module needs: the schema record it fills and the rules by
 * which the registry accepts one, the callback and entry-point types, and
 * the two functions by which a module that is not a file of the install
 * directory joins and leaves the registry.
 *
 * A provider that the install directory's scan loads exports two functions,
 * SDGetSchemaCount and SDGetSchemaInfo (of the types below), and links
 * against no tavsd library; one that joins by SDRegisterModule is code the
 * client links or loads itself. tavsd.h includes this header, so clients see
 * the same declarations.
 *
 * Rules for the code a provider runs:
 * - Its constructors, static initialisers and destructors run inside the
 *   dynamic loader, at the first SDInit and the last SDDeInit, where nothing
 *   can recover: one that faults or throws ends the process (after a line on
 *   stderr that names the file). Keep them trivial.
 * - SDGetSchemaCount and SDGetSchemaInfo run with the registry lock held:
 *   they must not wait for another thread that calls into tavsd. If the
 *   thread is cancelled at a cancellation point inside them, the call ends
 *   as a fault there would: the lock is given back and the module is
 *   dropped from a first SDInit's scan (kept, with the records accepted
 *   before, by SDRegisterModule).
 * - The schema callbacks run on the client's threads, without the lock,
 *   also inside a thread's key destructors as it ends; the library is not
 *   released while one of them runs on another thread.
 */
#ifndef TAVSD_PROVIDER_H
#define TAVSD_PROVIDER_H

#include "sdtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Schema callbacks (filled in by provider modules) ------------------ */

/**
 * Every callback returns an SDResult, which reaches the client unchanged,
 * and receives ids with the namespace field cleared (SD_ID_MASKED). Ids it
 * returns have a zero namespace field: the library ORs in the context's
 * index. Callbacks run on the client's thread, without the library's lock.
 * @{ */

typedef SDResult (*SDGetNodeInfoFn)(SDId id, void* nodeInfo);
typedef SDResult (*SDGetNameFromIdFn)(SDId id, const SDStringRef** name);
typedef SDResult (*SDGetElementIdFromNameFn)(const SDChar* name, SDId* id);
typedef SDResult (*SDGetAttributeIdFromNameFn)(SDId element, const SDChar* name, SDId* id);
typedef SDResult (*SDAttributeFromStringFn)(SDId id, const SDChar* text, void* value);
typedef SDResult (*SDAttributeToStringFn)(SDId id, const void* value, SDStringRef* out);
/** @} */

/**
 * One schema (one namespace). A record is accepted into the registry only
 * when namespaceNumber and uriLength are nonzero, both nodeFactory words and
 * the seven callbacks from getNameFromId to attributeToString59 are
 * non-null, and each length field equals the number of units before the
 * first zero of its array. getNodeInfo may be null.
 */
typedef struct SDSchemaInfo {
    uint16_t namespaceNumber;
    SDChar uri[256];
    uint16_t uriLength;
    SDChar dtd[256];
    uint16_t dtdLength;
    SDChar prefix[33];
    uint16_t prefixLength;
    SDGetNodeInfoFn getNodeInfo;                   /**< answers SDGetNodeInfo; may be null */
    void* nodeFactory[2];                          /**< opaque to the library, handed back by SDGetNodeFactory */
    SDGetNameFromIdFn getNameFromId;               /**< points *name at the schema's own record */
    SDGetElementIdFromNameFn getElementIdFromName; /**< id may be null */
    SDGetAttributeIdFromNameFn getAttributeIdFromName;
    SDAttributeFromStringFn attributeFromString58; /* converts values of datatype codes 58 and 59, */
    SDAttributeFromStringFn attributeFromString59; /* in a layout that the schema and its clients */
    SDAttributeToStringFn attributeToString58;     /* agree on; deliver text as the formatters of */
    SDAttributeToStringFn attributeToString59;     /* tavsd.h do */
    uint32_t elementCount;                         /**< reported by SDGetElementCount */
} SDSchemaInfo;

/** Provider entry points, exported by a provider module under these names:
 * SDGetSchemaCount returns how many schemas it describes; SDGetSchemaInfo
 * fills the record for one index (0 to count - 1), which the library has
 * cleared; its result is not examined, the record is judged by the rules
 * above. Both run with the library's lock held, so they must not wait for
 * another thread that calls into the registry; from inside them SDInit,
 * SDDeInit, SDRegisterModule and SDDeRegisterModule answer SDERR_REENTERED
 * and change nothing. A module that claims more than SD_MAX_MODULE_SCHEMAS
 * schemas is passed over whole: none of its records is asked for. @{ */
typedef uint32_t (*SDGetSchemaCountFn)(void);
typedef SDResult (*SDGetSchemaInfoFn)(uint32_t index, SDSchemaInfo* info);
/** @} */

/** The most schemas one module may claim: the most namespaces one context can index. */
#define SD_MAX_MODULE_SCHEMAS 4094u

/** The registry's entry for one provider module. */
typedef struct SDModuleEntry {
    void* library; /**< null for a module given to SDRegisterModule */
    SDGetSchemaCountFn getSchemaCount;
    SDGetSchemaInfoFn getSchemaInfo;
} SDModuleEntry;

/** @addtogroup lifetime
 * @{ */

/**
 * Adds a module that is not a file of the install directory: the pair is
 * kept as one module entry, and every accepted record of getSchemaCount()
 * schemas (asked for by index, in order) is added after the registry's
 * records. The same pair may be registered twice (two entries, two copies).
 * Both pointers must be valid and the code must stay loaded until the
 * module is deregistered or the last SDDeInit. Works on a registry whose
 * first SDInit failed to load.
 * SD_OK; SDERR_NOTFOUND when no registry exists (no SDInit yet);
 * SDERR_NOMEMORY when a table cannot grow (what was added before stays);
 * SDERR_TABLEFULL when getSchemaCount() claims more than
 * SD_MAX_MODULE_SCHEMAS (the module does not join; no record is asked for);
 * SDERR_REENTERED from inside a provider's entry point (nothing changes).
 */
SDAPI SDResult SDRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);
/**
 * Removes the first module entry, in registration order, that
 * SDRegisterModule added for this pair, with every schema record that entry
 * supplied (and none of another module's). A provider that SDInit loaded
 * from the install directory is never removed, even when its entry points
 * are this pair. Contexts that hold one of its schemas keep a withdrawn,
 * empty entry.
 * Returns only once none of the module's callbacks runs on another thread,
 * so the caller may unload the module's code next.
 * SD_OK; SDERR_NOTFOUND when no registry exists or the pair is not
 * registered (nothing changes); SDERR_REENTERED from inside a provider's
 * entry point (nothing changes).
 */
SDAPI SDResult SDDeRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);

/** @} */

#ifdef __cplusplus
} /* extern "C" */
#endif

TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, uri) == 2, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, uriLength) == 514, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, dtd) == 516, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, dtdLength) == 1028, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, prefix) == 1030, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, prefixLength) == 1096, "SDSchemaInfo layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
/* The 32-bit layout, which modules built for a 32-bit target rely on. */
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, getNodeInfo) == 1100, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, nodeFactory) == 1104, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, attributeToString59) == 1136, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, elementCount) == 1140, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(sizeof(SDSchemaInfo) == 1144, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(sizeof(SDModuleEntry) == 12, "SDModuleEntry layout");
#else
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, getNodeInfo) == 1104, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, elementCount) == 1184, "SDSchemaInfo layout");
#endif

#endif /* TAVSD_PROVIDER_H */
