/** @file
 * tavsd shared types: identifiers, result codes, counted strings, and the
 * value records of the converters.
 *
 * Usable from C11 and C++. All text is UTF-16 (SDChar, one code unit), zero
 * terminated; every length and capacity counts SDChar units.
 *
 * What provider modules fill and call (the schema record, the callback and
 * entry-point types, registration) is in provider.h, which this header
 * includes at its end, so that a module written against sdtypes.h alone
 * still builds.
 */
#ifndef TAVSD_SDTYPES_H
#define TAVSD_SDTYPES_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

/** Marks the functions that libtavsd.so exports; empty for its clients. */
#ifndef SDAPI
#if defined(TAVSD_BUILDING_LIBRARY) && defined(__GNUC__)
#define SDAPI __attribute__((visibility("default")))
#else
#define SDAPI
#endif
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
TAVSD_STATIC_ASSERT(offsetof(SDHostText, text) == 16, "SDHostText text starts 16 bytes in");
TAVSD_STATIC_ASSERT(offsetof(SDClockTime, seconds) == 8, "SDClockTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDDuration, seconds) == 48, "SDDuration layout");
TAVSD_STATIC_ASSERT(offsetof(SDDateTime, time) == 16, "SDDateTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDDateTime, timeZone) == 32, "SDDateTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDTime, timeZone) == 16, "SDTime layout");
TAVSD_STATIC_ASSERT(offsetof(SDDate, timeZone) == 16, "SDDate layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
/** The 32-bit layout, which modules and clients built for a 32-bit target rely on. */
TAVSD_STATIC_ASSERT(offsetof(SDIdOwner, reference) == 48, "SDIdOwner reference is the thirteenth word");
TAVSD_STATIC_ASSERT(offsetof(SDReference, payload) == 4, "SDReference layout");
TAVSD_STATIC_ASSERT(offsetof(SDReferenceTarget, number) == 4, "SDReferenceTarget layout");
TAVSD_STATIC_ASSERT(offsetof(SDReferenceTarget, text) == 8, "SDReferenceTarget layout");
TAVSD_STATIC_ASSERT(sizeof(SDStringRef) == 8, "SDStringRef layout");
#else
TAVSD_STATIC_ASSERT(offsetof(SDIdOwner, reference) == 96, "SDIdOwner layout");
TAVSD_STATIC_ASSERT(offsetof(SDReference, payload) == 8, "SDReference layout");
TAVSD_STATIC_ASSERT(sizeof(SDStringRef) == 16, "SDStringRef layout");
#endif

#include "provider.h"

#endif /* TAVSD_SDTYPES_H */
