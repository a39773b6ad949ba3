/** @file
 * tavsd shared types: identifiers, result codes, counted strings, and the
 * value records of the converters.
 *
 * Usable from C11 and C++. All text is UTF-16 (SDChar, one code unit), zero
 * terminated; every length and capacity counts SDChar units.
 *
 * The base of the public headers: it includes no other. What provider
 * modules fill and call (the schema record, the callback and entry-point
 * types, registration) is in provider.h, which includes this header; tavsd.h
 * includes both.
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
#define SD_ID_LOCAL(id) ((uint32_t)(id)&0x3FFFu)
/** @} */
/** The form in which schema callbacks receive an id: namespace field cleared. */
#define SD_ID_MASKED(id) ((uint32_t)(id)&0xFC003FFFu)

/**
 * Datatype codes: the value of bits 26-31 of an attribute's id, which
 * chooses how SDAttributeFromString and SDAttributeToString convert its
 * value. Each is named after its XML Schema datatype and given with the
 * value it converts; "text" is the copy of the text when parsing and a
 * const SDHostText* when formatting. A provider builds an attribute's id as
 * ((SDId)SD_TYPE_INT << 26) | local id. Codes without a name here (1-13,
 * 60-63) convert nothing, like SD_TYPE_NONE; codes 58 and 59 are the
 * schema's own, with a value layout it agrees with its clients.
 * @{ */
#define SD_TYPE_NONE 0                /**< converts nothing: SD_OK, the value or text untouched (an element's code) */
#define SD_TYPE_DURATION 14           /**< xs:duration; SDDuration */
#define SD_TYPE_DATETIME 15           /**< xs:dateTime; SDDateTime */
#define SD_TYPE_TIME 16               /**< xs:time; SDTime */
#define SD_TYPE_DATE 17               /**< xs:date; SDDate */
#define SD_TYPE_GYEARMONTH 18         /**< xs:gYearMonth; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_GYEAR 19              /**< xs:gYear; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_GMONTHDAY 20          /**< xs:gMonthDay; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_GDAY 21               /**< xs:gDay; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_GMONTH 22             /**< xs:gMonth; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_BOOLEAN 23            /**< xs:boolean; uint32_t, 0 or 1 */
#define SD_TYPE_BASE64BINARY 24       /**< xs:base64Binary; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_HEXBINARY 25          /**< xs:hexBinary; uint32_t */
#define SD_TYPE_FLOAT 26              /**< xs:float; float */
#define SD_TYPE_DOUBLE 27             /**< xs:double; double */
#define SD_TYPE_ANYURI 28             /**< xs:anyURI; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_QNAME 29              /**< xs:QName; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_NOTATION 30           /**< xs:NOTATION; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_STRING 31             /**< xs:string; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_NORMALIZEDSTRING 32   /**< xs:normalizedString; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_TOKEN 33              /**< xs:token; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_LANGUAGE 34           /**< xs:language; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_NAME 35               /**< xs:Name; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_NCNAME 36             /**< xs:NCName; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_NMTOKEN 37            /**< xs:NMTOKEN; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_NMTOKENS 38           /**< xs:NMTOKENS; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_DECIMAL 39            /**< xs:decimal; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_INTEGER 40            /**< xs:integer; int32_t */
#define SD_TYPE_NONPOSITIVEINTEGER 41 /**< xs:nonPositiveInteger; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_LONG 42               /**< xs:long; int32_t */
#define SD_TYPE_NONNEGATIVEINTEGER 43 /**< xs:nonNegativeInteger; uint64_t */
#define SD_TYPE_NEGATIVEINTEGER 44    /**< xs:negativeInteger; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_INT 45                /**< xs:int; int32_t */
#define SD_TYPE_SHORT 46              /**< xs:short; int16_t */
#define SD_TYPE_BYTE 47               /**< xs:byte; int8_t */
#define SD_TYPE_POSITIVEINTEGER 48    /**< xs:positiveInteger; uint64_t */
#define SD_TYPE_UNSIGNEDINT 49        /**< xs:unsignedInt; uint32_t */
#define SD_TYPE_UNSIGNEDLONG 50       /**< xs:unsignedLong; uint32_t */
#define SD_TYPE_UNSIGNEDBYTE 51       /**< xs:unsignedByte; uint8_t */
#define SD_TYPE_UNSIGNEDSHORT 52      /**< xs:unsignedShort; uint16_t */
#define SD_TYPE_ENTITY 53             /**< xs:ENTITY; text (SDStringFromString, SDStringToString) */
#define SD_TYPE_ENTITIES 54           /**< xs:ENTITIES; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_ID 55                 /**< xs:ID; formats an SDIdOwner to text; does not parse */
#define SD_TYPE_IDREF 56              /**< xs:IDREF; formats a const SDReference* to text; does not parse */
#define SD_TYPE_IDREFS 57             /**< xs:IDREFS; no converter (SDERR_NOTIMPLEMENTED) */
#define SD_TYPE_SCHEMA58 58           /**< converted by the schema's attributeFromString58 and attributeToString58 */
#define SD_TYPE_SCHEMA59 59           /**< converted by the schema's attributeFromString59 and attributeToString59 */
/** @} */

/** Every exported function and every schema callback returns one. */
typedef int32_t SDResult;

#define SD_OK 0
#define SDERR_NOMEMORY 13       /**< the heap refused memory; nothing registered is lost */
#define SDERR_BADCHAR 15        /**< a parser met a character or form its datatype does not allow */
#define SDERR_NUMBERFORMAT 18   /**< the host number formatter failed */
#define SDERR_NOTINITIALISED 21 /**< SDCreate without an outstanding SDInit */
#define SDERR_NOTFOUND 25       /**< no such namespace, name, id, callback or module */
#define SDERR_TABLEFULL \
    30                          /**< a context holds 4095 namespaces; 65535 SDInit calls; or a module
                                    claims more than SD_MAX_MODULE_SCHEMAS schemas */
#define SDERR_BUFFERTOOSMALL 46 /**< the caller's capacity cannot take the text */
#define SDERR_NOTIMPLEMENTED 50 /**< the datatype has no converter in that direction */
#define SDERR_REENTERED \
    60 /**< a registry-changing call made from inside a provider's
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

#endif /* TAVSD_SDTYPES_H */
