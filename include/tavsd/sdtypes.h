/** @file
 * tavsd shared types: identifiers, result codes, counted strings, the schema
 * record that provider modules fill, and the value records of the converters.
 *
 * Usable from C11 and C++. All text is UTF-16 (SDChar, one code unit), zero
 * terminated; every length and capacity counts SDChar units.
 */
#ifndef TAVSD_SDTYPES_H
#define TAVSD_SDTYPES_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** One UTF-16 code unit. */
typedef char16_t SDChar;

/**
 * Element or attribute identifier:
 *   bits 26-31  datatype code (0-63), selects the attribute value converter
 *   bits 14-25  namespace index within a context (1-4094 are handed out)
 *   bits  0-13  the schema's own local id
 * @{ */
typedef uint32_t SDId;

#define SD_ID_DATATYPE(id) ((uint32_t)(id) >> 26)
#define SD_ID_NAMESPACE(id) (((uint32_t)(id) >> 14) & 0xFFFu)
#define SD_ID_LOCAL(id) ((uint32_t)(id) & 0x3FFFu)
/** @} */
/** The form in which schema callbacks receive an id: namespace field cleared. */
#define SD_ID_MASKED(id) ((uint32_t)(id) & 0xFC003FFFu)

/** Every exported function and every schema callback returns one. */
typedef int32_t SDResult;

#define SD_OK 0
#define SDERR_NOMEMORY 13        /**< the heap refused memory; nothing registered is lost */
#define SDERR_BADCHAR 15         /**< a parser met a character or form its datatype does not allow */
#define SDERR_NUMBERFORMAT 18    /**< the host number formatter failed */
#define SDERR_NOTINITIALISED 21  /**< SDCreate without an outstanding SDInit */
#define SDERR_NOTFOUND 25        /**< no such namespace, name, id, callback or module */
#define SDERR_TABLEFULL 30       /**< a context holds 4095 namespaces; 65535 SDInit calls; or a module
                                    claims more than SD_MAX_MODULE_SCHEMAS schemas */
#define SDERR_BUFFERTOOSMALL 46  /**< the caller's capacity cannot take the text */
#define SDERR_NOTIMPLEMENTED 50  /**< the datatype has no converter in that direction */
#define SDERR_REENTERED 60       /**< a registry-changing call made from inside a provider's
                                    SDGetSchemaCount or SDGetSchemaInfo; nothing changed */

/**
 * Counted text. As a name record (from getNameFromId) the schema owns both
 * the record and its zero-terminated text. As the output of a value-to-text
 * converter the caller sets text to its buffer and length to the buffer's
 * capacity; on return length holds the text's length (or, with
 * SDERR_BUFFERTOOSMALL, the length needed where the converter reports it).
 */
typedef struct SDStringRef {
    uint32_t length;
    SDChar* text;
} SDStringRef;

/** Opaque per-client context. */
typedef struct SDContext SDContext;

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

/* ---- Temporal value records ------------------------------------------- */

/** Flags hold 0 or 1 (a formatter takes any nonzero flag as set); every
 * field is stored as written, without range checks. A timezone that is not
 * present is all zeros; "Z" sets present and utc only. The sign of a date
 * is the enclosing record's negative flag, never the year's. */
typedef struct SDTimeZone {
    int32_t present;
    int32_t utc;
    int32_t negative;
    int32_t hours;
    int32_t minutes;
} SDTimeZone;

typedef struct SDCalendarDate {
    int32_t year;
    int32_t month;
    int32_t day;
} SDCalendarDate;

typedef struct SDClockTime {
    int32_t hours;
    int32_t minutes;
    double seconds;
} SDClockTime;

typedef struct SDDate {
    int32_t negative;
    SDCalendarDate date;
    SDTimeZone timeZone;
} SDDate;

typedef struct SDTime {
    SDClockTime time;
    SDTimeZone timeZone;
} SDTime;

typedef struct SDDateTime {
    int32_t negative;
    SDCalendarDate date;
    SDClockTime time;
    SDTimeZone timeZone;
} SDDateTime;

typedef struct SDDuration {
    int32_t negative;
    int32_t yearsPresent;
    int32_t years;
    int32_t monthsPresent;
    int32_t months;
    int32_t daysPresent;
    int32_t days;
    int32_t hoursPresent;
    int32_t hours;
    int32_t minutesPresent;
    int32_t minutes;
    int32_t secondsPresent;
    double seconds;
} SDDuration;

/* ---- Host records read by the ID, IDREF and text formatters ------------ */

/** A text owned by the host: length units at text, then a zero unit. The
 * text runs on past the declared array, so allocate the record with room
 * for length + 1 units from `text` on. */
typedef struct SDHostText {
    uint32_t length;
    unsigned char hostData[12];
    SDChar text[1];
} SDHostText;

typedef struct SDReferenceTarget {
    void* hostWord;
    uint32_t number;
    const SDHostText* text; /**< may be null */
} SDReferenceTarget;

/** kind 0: payload.target (never null); 1 or 3: payload.number;
 * 2 or 4: payload.text (may be null); other kinds: payload unused. */
typedef struct SDReference {
    uint32_t kind;
    union {
        uint32_t number;
        const SDReferenceTarget* target;
        const SDHostText* text;
    } payload;
} SDReference;

typedef struct SDIdOwner {
    void* hostWords[12];
    const SDReference* reference; /**< may be null */
} SDIdOwner;

#ifdef __cplusplus
} /* extern "C" */
#define TAVSD_STATIC_ASSERT static_assert
#else
#define TAVSD_STATIC_ASSERT _Static_assert
#endif

TAVSD_STATIC_ASSERT(sizeof(SDChar) == 2, "SDChar is one UTF-16 code unit");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, uri) == 2, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, uriLength) == 514, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, dtd) == 516, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, dtdLength) == 1028, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, prefix) == 1030, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, prefixLength) == 1096, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDHostText, text) == 16, "SDHostText text starts 16 bytes in");
TAVSD_STATIC_ASSERT(offsetof(SDClockTime, seconds) == 8, "SDClockTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDDuration, seconds) == 48, "SDDuration layout");
TAVSD_STATIC_ASSERT(offsetof(SDDateTime, time) == 16, "SDDateTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDDateTime, timeZone) == 32, "SDDateTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDTime, timeZone) == 16, "SDTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDDate, timeZone) == 16, "SDDate layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
/** The offsets of the original 32-bit platform. */
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, getNodeInfo) == 1100, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, nodeFactory) == 1104, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, attributeToString59) == 1136, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, elementCount) == 1140, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(sizeof(SDSchemaInfo) == 1144, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(sizeof(SDModuleEntry) == 12, "SDModuleEntry layout");
TAVSD_STATIC_ASSERT(offsetof(SDIdOwner, reference) == 48, "SDIdOwner reference is the thirteenth word");
TAVSD_STATIC_ASSERT(offsetof(SDReference, payload) == 4, "SDReference layout");
TAVSD_STATIC_ASSERT(offsetof(SDReferenceTarget, number) == 4, "SDReferenceTarget layout");
TAVSD_STATIC_ASSERT(offsetof(SDReferenceTarget, text) == 8, "SDReferenceTarget layout");
TAVSD_STATIC_ASSERT(sizeof(SDStringRef) == 8, "SDStringRef layout");
#else
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, getNodeInfo) == 1104, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDSchemaInfo, elementCount) == 1184, "SDSchemaInfo layout");
TAVSD_STATIC_ASSERT(offsetof(SDIdOwner, reference) == 96, "SDIdOwner layout");
TAVSD_STATIC_ASSERT(offsetof(SDReference, payload) == 8, "SDReference layout");
TAVSD_STATIC_ASSERT(sizeof(SDStringRef) == 16, "SDStringRef layout");
#endif

#endif /* TAVSD_SDTYPES_H */
