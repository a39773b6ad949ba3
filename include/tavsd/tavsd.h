/** @file
 * tavsd: the schema registry, per-client contexts and the attribute value
 * converters.
 *
 * Conventions that hold for every function below:
 * - The result is an SDResult: SD_OK (0) or one of the SDERR_ codes of
 *   sdtypes.h. A code that a schema callback returns reaches the caller
 *   unchanged. No C++ exception crosses this interface.
 * - Pointers are taken as valid; a null is accepted only where the comment
 *   says so. Arguments are not otherwise tested.
 * - Text is zero-terminated UTF-16; lengths and capacities count SDChar units.
 * - Outputs are written only on the results the comment names; on every
 *   other result they are left as they were.
 * - The converters keep no state, take no lock, never allocate and work
 *   without SDInit, on any number of threads. SDInit, SDDeInit,
 *   SDRegisterModule, SDDeRegisterModule and SDCreate serialise on one
 *   process-wide lock, which the first of them to run creates, whichever it
 *   is; when the host's lock table hands out no lock they change nothing
 *   and answer SDERR_NOMEMORY (SDDeInit: SD_OK). The other context functions
 *   take none, so one context must not be used by two threads at once.
 * - A provider's SDGetSchemaCount and SDGetSchemaInfo run inside SDInit or
 *   SDRegisterModule, with the lock held. From inside them SDInit, SDDeInit,
 *   SDRegisterModule and SDDeRegisterModule change nothing and answer
 *   SDERR_REENTERED; SDCreate and the context functions may be called.
 * - Provider code and its callbacks: a provider library is never released
 *   while one of its schema callbacks (the queries' callbacks and the
 *   code-58/59 converters) runs on another thread; SDDeRegisterModule and
 *   the last SDDeInit wait for such callbacks to return, after letting go of
 *   the process-wide lock. A callback may call any function of this header,
 *   including SDDeRegisterModule of its own module and the last SDDeInit
 *   (neither waits for the calling thread; a library whose callback is on the
 *   calling thread's stack is released when that callback has returned). A
 *   callback must not wait for a thread that is releasing its module, and two
 *   modules' callbacks must not each deregister the other.
 * - A provider's constructors and destructors run inside the dynamic loader
 *   (at the first SDInit and at the last SDDeInit). A fault or C++ exception
 *   there cannot be recovered from: the process ends, after a line on stderr
 *   that names the file, as it would without tavsd. Keep them trivial.
 * - fork: a child forked at any moment may use the library, also when
 *   another thread of the parent was inside a locked function or was loading
 *   or releasing provider libraries (the last SDDeInit releases them after
 *   letting go of the lock): fork waits until the locked function has left
 *   the lock and the library's call into the dynamic loader has returned.
 *   Provider callbacks running on other threads of the parent do not exist
 *   in the child and hold nothing up there; libraries that another thread was
 *   releasing stay loaded in the child. Only tavsd's own loading is waited
 *   for: a dlopen or dlclose the host makes itself on another thread while
 *   it forks can still leave the child's loader locked. The host's named
 *   locks in the child: see SYSLockTable in tavhost.h.
 * - Thread exit: every function may be called at any point of a thread's
 *   end, also from its pthread key destructors (which run after its C++
 *   thread_local destructors); a callback called there holds its module's
 *   code like any other.
 * - Cancellation: a thread cancelled (pthread_cancel) at a cancellation point
 *   inside a provider's entry point or callback unwinds through tavsd, which
 *   gives its lock back; the call ends as a fault there would have ended it.
 *   A first SDInit cancelled so counts no use: the provider it was asking is
 *   removed (its library released once the thread has ended), the providers
 *   loaded before it stay until the next SDInit, which loads every provider
 *   again. A cancelled SDRegisterModule keeps the module with the records it
 *   had accepted.
 * - Unloading libtavsd.so (dlclose) puts back the SIGSEGV, SIGBUS, SIGILL and
 *   SIGFPE handlers that were installed before tavsd first needed its own, as
 *   long as tavsd's are still the installed ones. A handler installed after
 *   tavsd's stays, and must not pass signals on to tavsd's once it is gone.
 *   A thread that called a locking function keeps the library loaded until
 *   it ends.
 */
#ifndef TAVSD_TAVSD_H
#define TAVSD_TAVSD_H

#include "provider.h"
#include "sdtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Lifetime and registration ----------------------------------------- */

/** @defgroup lifetime Lifetime and registration
 * @{ */

/**
 * Counts one use of the library. The first call creates the registry and
 * loads every provider module of the install directory (files matching the
 * provider pattern, in byte order of their names; files that cannot be
 * loaded, lack an entry point, fault or claim more than SD_MAX_MODULE_SCHEMAS
 * schemas are passed over, and so are records that break the rules of
 * SDSchemaInfo); later calls only count. Each file is loaded by its absolute
 * name; the process's current directory is never changed. The pattern must
 * be a plain file-name pattern: one that is empty or holds '/' or ".." finds
 * no provider. `sdtool providers` tells what became of each file.
 * SD_OK; SDERR_NOMEMORY (nothing counted: the next SDInit loads again);
 * SDERR_TABLEFULL when 65535 calls are outstanding (nothing counted);
 * SDERR_REENTERED from inside a provider's entry point.
 */
SDAPI SDResult SDInit(void);
/**
 * Balances one SDInit. The call that balances the last one withdraws every
 * schema, releases every provider library (each once no callback of it runs
 * on another thread) and the registry. Existing
 * contexts stay safe to query and destroy; their provider entries then
 * answer as empty ones. Without an outstanding SDInit it changes nothing.
 * SD_OK; SDERR_REENTERED from inside a provider's entry point (nothing
 * changes).
 */
SDAPI SDResult SDDeInit(void);
/* SDRegisterModule and SDDeRegisterModule, the other two of this group,
 * are declared in provider.h beside the records they take. */

/** @} */

/* ---- Contexts ------------------------------------------------------------ */

/** @defgroup contexts Contexts
 * @{ */

/**
 * Creates a context whose namespace table holds, at each index n from 1 to
 * 64, the first registered schema of namespace number n, else the built-in
 * one (2: the XML namespace, prefix xml; 4: the XML Schema instance
 * namespace, prefix xsi), else an empty entry. Index 0 is always empty.
 * SD_OK with *context set (the caller owns it: SDDestroy);
 * SDERR_NOTINITIALISED without an outstanding SDInit; SDERR_NOMEMORY. On
 * failure *context is untouched and nothing is left allocated. `context`
 * must not be null.
 */
SDAPI SDResult SDCreate(SDContext** context);
/** Releases a context and its table. A null context is accepted. Always SD_OK. */
SDAPI SDResult SDDestroy(SDContext* context);
/**
 * The index of namespace `uri` (compared exactly, unit by unit) in the
 * context. A URI that the context does not hold yet but the registry does
 * is appended at the next index (65 to 4094) and keeps it; built-in
 * namespaces are found only at their own indexes. An index never comes to
 * mean another schema: a schema withdrawn (deregistration, the last
 * SDDeInit) and registered again is appended at a new index, so a context
 * kept across many reloads fills up and answers SDERR_TABLEFULL for good;
 * make such a context anew.
 * SD_OK with *index set (`index` may be null); SDERR_NOTFOUND when neither
 * the context nor the registry holds the URI; SDERR_TABLEFULL when the
 * table already holds 4095 entries; SDERR_NOMEMORY when it cannot grow.
 */
SDAPI SDResult SDGetNamespaceId(SDContext* context, const SDChar* uri, uint16_t* index);

/** @} */

/* ---- Queries ------------------------------------------------------------- */

/** @defgroup queries Queries
 * Each query finds a schema by namespace index (`ns`, or bits 14-25 of an
 * SDId) in the context. An index at or beyond the table's end, an empty or
 * withdrawn entry, or a schema without the callback asked for gives
 * SDERR_NOTFOUND with the outputs untouched. Callbacks receive ids with the
 * namespace field cleared (SD_ID_MASKED) and run on the caller's thread.
 * `context` must not be null.
 * @{ */

/** The schema's elementCount (0 for the built-in schemas). SD_OK;
 * SDERR_NOTFOUND, which also stores 0. `count` must not be null. */
SDAPI SDResult SDGetElementCount(SDContext* context, uint16_t ns, uint32_t* count);
/** Forwards to the schema's getNodeInfo, whose record layout the schema and
 * its clients agree on; returns the callback's result, or SDERR_NOTFOUND. */
SDAPI SDResult SDGetNodeInfo(SDContext* context, SDId id, void* nodeInfo);
/** The schema's two opaque nodeFactory words, first word first. Either
 * pointer may be null (that word is skipped). SD_OK; SDERR_NOTFOUND also
 * when either word is zero (the built-in schemas). */
SDAPI SDResult SDGetNodeFactory(SDContext* context, uint16_t ns, void** first, void** second);
/**
 * The namespace URI. On entry *capacity is the buffer's room in units; it
 * must exceed the text's length L (the text is copied with its
 * terminator). SD_OK with *capacity = L; SDERR_BUFFERTOOSMALL with
 * *capacity = L and nothing copied (retry with L + 1; a capacity of 0 is a
 * size query); SDERR_NOTFOUND. `buffer` may be null when only the length
 * is wanted; `capacity` must not be null.
 */
SDAPI SDResult SDGetNamespaceUri(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
/** The DTD name (empty when the schema has none), as SDGetNamespaceUri. */
SDAPI SDResult SDGetNamespaceDTD(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
/** The customary prefix, as SDGetNamespaceUri. */
SDAPI SDResult SDGetNamespacePrefix(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
/** The name of an element or attribute id: *name points at the schema's own
 * record, valid while the schema stays registered; do not free it. Returns
 * the schema callback's result, or SDERR_NOTFOUND. `name` must not be null. */
SDAPI SDResult SDGetNameFromId(SDContext* context, SDId id, const SDStringRef** name);
/** The id of element `name` in namespace `ns`: the schema's id with the
 * namespace index ORed into bits 14-25. `id` may be null (the schema is
 * still asked). Returns the callback's result, or SDERR_NOTFOUND. */
SDAPI SDResult SDGetElementIdFromName(SDContext* context, uint16_t ns, const SDChar* name, SDId* id);
/** The id of attribute `name` of namespace `ns` on `element`, which may
 * belong to another namespace (xml:lang: ns 2 on any element). The index
 * `ns` is ORed into the result. `id` may be null. Returns the callback's
 * result, or SDERR_NOTFOUND. */
SDAPI SDResult SDGetAttributeIdFromName(SDContext* context, uint16_t ns, SDId element, const SDChar* name, SDId* id);

/** @} */

/* ---- Attribute value conversion by datatype code ------------------------- */

/** @defgroup dispatch Attribute value conversion by datatype code
 * @{ */

/**
 * Converts an attribute's text to its value with the converter that the
 * datatype code of `id` (bits 26-31) selects, with the value layout of that
 * converter below. Codes 58 and 59 call the schema's attributeFromString58
 * or 59 at the id's namespace index (SDERR_NOTFOUND when there is none);
 * only then is the context read, and it may be null for every other code.
 * Codes without a converter (0-13, 60-63) return SD_OK and write nothing;
 * codes of unconverted datatypes return SDERR_NOTIMPLEMENTED. Otherwise the
 * converter's or the callback's result.
 */
SDAPI SDResult SDAttributeFromString(SDContext* context, SDId id, const SDChar* text, void* value);
/** The other direction, by the same rules, through the formatters below. */
SDAPI SDResult SDAttributeToString(SDContext* context, SDId id, const void* value, SDStringRef* out);

/** @} */

/* ---- Parsers: text to value ---------------------------------------------- */

/** @defgroup parsers Parsers: text to value
 * Each parser first sets its value to zero, then scans strictly: no white
 * space, no '+', no range check. Integers wrap at their width and accept a
 * leading '-' only when signed; the empty text and a lone "-" give 0.
 * SD_OK; SDERR_BADCHAR at the first character that the datatype does not
 * allow, the value then holding what was read before it (without the sign).
 * @{ */

/** 0 for exactly "false", 1 for every other text. Always SD_OK. */
SDAPI SDResult SDBooleanFromString(const SDChar* text, uint32_t* value);
/** Hexadecimal digits (either case) as one number; more than eight keep the
 * last eight. */
SDAPI SDResult SDHexBinaryFromString(const SDChar* text, uint32_t* value);
/** Signed 32-bit decimal. long and integer are 32-bit here too. @{ */
SDAPI SDResult SDLongFromString(const SDChar* text, int32_t* value);
SDAPI SDResult SDIntegerFromString(const SDChar* text, int32_t* value);
SDAPI SDResult SDIntFromString(const SDChar* text, int32_t* value);
/** @} */
SDAPI SDResult SDShortFromString(const SDChar* text, int16_t* value);
SDAPI SDResult SDByteFromString(const SDChar* text, int8_t* value);
SDAPI SDResult SDUnsignedLongFromString(const SDChar* text, uint32_t* value);
SDAPI SDResult SDUnsignedIntFromString(const SDChar* text, uint32_t* value);
SDAPI SDResult SDUnsignedShortFromString(const SDChar* text, uint16_t* value);
SDAPI SDResult SDUnsignedByteFromString(const SDChar* text, uint8_t* value);
/** Unsigned 64-bit decimal; positiveInteger accepts 0 as well. @{ */
SDAPI SDResult SDNonNegativeIntegerFromString(const SDChar* text, uint64_t* value);
SDAPI SDResult SDPositiveIntegerFromString(const SDChar* text, uint64_t* value);
/** @} */
/**
 * Real numbers read as strtod reads them in the "C" locale, whatever the
 * process locale: leading white space, sign, decimal and hexadecimal forms,
 * inf, infinity, nan; the longest valid prefix counts and the rest is
 * ignored; 0.0 when there is none. The float is the double rounded to
 * single precision. Always SD_OK.
 * @{ */
SDAPI SDResult SDFloatFromString(const SDChar* text, float* value);
SDAPI SDResult SDDoubleFromString(const SDChar* text, double* value);
/** @} */
/** Copies the text and its terminator into `value`, which must have room for
 * the text's length + 1 units (not tested). Always SD_OK. @{ */
SDAPI SDResult SDStringFromString(const SDChar* text, SDChar* value);
SDAPI SDResult SDAnyUriFromString(const SDChar* text, SDChar* value);
/** @} */
/**
 * The temporal parsers fill their whole record (zero first). They test the
 * presence and order of separators, not the ranges of fields: a month 13 is
 * stored as written. The result is SDERR_BADCHAR when a required separator
 * is missing, else that of the last field converted (the timezone's, or the
 * duration's last number).
 *   date      [-]YYYY-MM-DD[Z|(+|-)hh:mm]
 *   time      hh:mm:ss[.s][Z|(+|-)hh:mm]
 *   dateTime  [-]YYYY-MM-DDThh:mm:ss[.s][Z|(+|-)hh:mm]
 *   duration  [-]P[nY][nM][nD][T][nH][nM][n.nS]
 * @{ */
SDAPI SDResult SDDateFromString(const SDChar* text, SDDate* value);
SDAPI SDResult SDTimeFromString(const SDChar* text, SDTime* value);
SDAPI SDResult SDDateTimeFromString(const SDChar* text, SDDateTime* value);
SDAPI SDResult SDDurationFromString(const SDChar* text, SDDuration* value);
/** @} */

/** Not implemented: each returns SDERR_NOTIMPLEMENTED and touches nothing. @{ */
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
/** @} */

/** @} */

/* ---- Formatters: value to text ------------------------------------------- */

/** @defgroup formatters Formatters: value to text
 * On entry out->text is the caller's buffer and out->length its capacity in
 * units. A formatter delivers its text in one of three ways:
 * - copy: the text and a terminator are written to the buffer, so the
 *   capacity must exceed the text's length; out->length = the length;
 * - library text (boolean): out->text is pointed at constant text of the
 *   library, which must not be written or freed; the buffer is not used;
 * - host text (string, anyURI): out->text is pointed into the caller's own
 *   SDHostText; nothing is copied.
 * On SDERR_BUFFERTOOSMALL the buffer is untouched; out->length then holds
 * the length needed (one less than the capacity needed) unless the comment
 * says it stays.
 * @{ */

/** "true" for any nonzero value, "false" for 0: library text. Always SD_OK. */
SDAPI SDResult SDBooleanToString(const uint32_t* value, SDStringRef* out);
/** Upper-case digits, two per byte, leading zero bytes dropped (0 is "00",
 * 0xABC is "0ABC"). Copy; needs a capacity of at least 9 whatever the value,
 * else SDERR_BUFFERTOOSMALL with out->length unchanged. */
SDAPI SDResult SDHexBinaryToString(const uint32_t* value, SDStringRef* out);
/** Decimal integers of each width: '-' for negative values, no '+', no
 * leading zeros. Copy. SD_OK; SDERR_BUFFERTOOSMALL. @{ */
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
/** @} */
/**
 * The host number formatter's general format, the same in every locale:
 * the fewest significant digits that read back as the same double, laid out
 * as %g lays them out (100, 0.0001, 1e-05, 1e+21), INF, -INF, NaN, -0. A
 * float is formatted as the double of the same value. Copy. SD_OK;
 * SDERR_BUFFERTOOSMALL; SDERR_NUMBERFORMAT when the host formatter fails.
 * @{ */
SDAPI SDResult SDDoubleToString(const double* value, SDStringRef* out);
SDAPI SDResult SDFloatToString(const float* value, SDStringRef* out);
/** @} */
/** *value is the caller's SDHostText (not null): out points at its text and
 * length, valid while that record lives. Always SD_OK, whatever the
 * capacity. @{ */
SDAPI SDResult SDStringToString(const SDHostText* const* value, SDStringRef* out);
SDAPI SDResult SDAnyUriToString(const SDHostText* const* value, SDStringRef* out);
/** @} */
/**
 * *value is the reference, or null. Its text, when it has one (kind 0: the
 * target's text; kinds 2 and 4: payload.text; either may be null), is
 * copied: SD_OK; SDERR_BUFFERTOOSMALL with out->length = the text's length.
 * Without a text the number (kind 0: the target's; kinds 1 and 3: payload;
 * otherwise 0) is written as "ID" and its hexadecimal digits, lowest digit
 * first (0x1A2 gives ID2A1); this needs a capacity of at least 12, else
 * SDERR_BUFFERTOOSMALL with out->length unchanged.
 */
SDAPI SDResult SDIdRefToString(const SDReference* const* value, SDStringRef* out);
/** As SDIdRefToString with the owner's reference; `value` may be null, and so
 * may its reference (both give ID0). */
SDAPI SDResult SDIdToString(const SDIdOwner* value, SDStringRef* out);
/**
 * The temporal formatters print fields as they are, with minimum widths:
 * year four digits, month, day, hours, minutes two, seconds "%.2f"
 * (09:05:5.50), and the timezone as Z, +hh:mm or -hh:mm when present. A
 * duration is P (or -P), then each present field with its designator, T
 * before any time field (P1Y2M3DT4H5M6.50S). They write no terminator: a
 * capacity equal to the text's length is enough. SD_OK;
 * SDERR_BUFFERTOOSMALL with out->length = the length needed.
 * @{ */
SDAPI SDResult SDDateToString(const SDDate* value, SDStringRef* out);
SDAPI SDResult SDTimeToString(const SDTime* value, SDStringRef* out);
SDAPI SDResult SDDateTimeToString(const SDDateTime* value, SDStringRef* out);
SDAPI SDResult SDDurationToString(const SDDuration* value, SDStringRef* out);
/** @} */

/** Not implemented: each returns SDERR_NOTIMPLEMENTED, out untouched. @{ */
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
/** @} */

/** @} */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVSD_TAVSD_H */
