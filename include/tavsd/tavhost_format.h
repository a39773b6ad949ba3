/*
 * Number formatter of the host layer: turns a double into UTF-16 text in a
 * number format. Both objects, and the string's characters, live in storage
 * that the caller provides, so no call allocates. A caller goes through them
 * in this order:
 *
 *   SDChar room[HOST_GENERAL_TEXT_ROOM];
 *   HostString text;              HostStringCreate(&text, room, HOST_GENERAL_TEXT_ROOM);
 *   HostNumberFormatter numbers;  HostNumberFormatterCreate(&numbers);
 *   ok = HostFormatNumber(&numbers, value, HostNumberFormatGeneral(), 1, &text);
 *   HostStringLength(&text), HostStringValue(&text): the text (also on failure)
 *   HostNumberFormatterDestroy(&numbers);  HostStringDestroy(&text);
 *
 * The general format writes the fewest significant digits that read back as
 * the same double, laid out as printf's %g lays them out (100, 0.0001, 1e-05,
 * 1.406595441945581e+17, 1e+21), "-0" for negative zero, and "INF", "-INF"
 * and "NaN" (for every NaN) for the values that are not finite. The text
 * never depends on the process locale.
 *
 * Any number of threads may format at once, each with its own objects.
 */
#ifndef TAVSD_TAVHOST_FORMAT_H
#define TAVSD_TAVHOST_FORMAT_H

#include "tavsd/tavhost.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest text of the general format has 24 units
 * (-2.2250738585072014e-308): a string with this room, its terminator
 * included, takes any of them. */
#define HOST_GENERAL_TEXT_ROOM 25u

/* A UTF-16 string over the caller's storage; text is always zero-terminated,
 * and nothing is written past its terminator. */
typedef struct HostString {
    SDChar* text;
    uint32_t length; /* units before the terminator */
    uint32_t room;
} HostString;

/* A number formatter; its state is the host's own. */
typedef struct HostNumberFormatter {
    uint32_t state;
} HostNumberFormatter;

#define HOST_NUMBER_FORMATTER_LIVE 0x4E554D46u /* private to the host */

/*
 * The small operations are written once, here. libtavhost.so exports each of
 * them (its number formatter source defines TAVHOST_DEFINE_FORMAT_OPERATIONS
 * to emit them); callers built with GCC or clang inline the same bodies, so a
 * formatted number pays one call into the host instead of eight. Other
 * compilers call the exported functions.
 */
#if defined(TAVHOST_DEFINE_FORMAT_OPERATIONS)
#define HOST_FORMAT_OPERATION HOSTAPI
#elif defined(__GNUC__)
#define HOST_FORMAT_OPERATION extern __inline__ __attribute__((gnu_inline, always_inline))
#endif

#ifdef HOST_FORMAT_OPERATION

/* An empty string over room units at storage (room at least 1): writes the
 * terminator at storage[0] and nothing else. */
HOST_FORMAT_OPERATION void HostStringCreate(HostString* string, SDChar* storage, uint32_t room) {
    string->text = storage;
    string->length = 0;
    string->room = room;
    storage[0] = 0;
}

/* Lets go of the storage, which stays as it is and remains the caller's. */
HOST_FORMAT_OPERATION void HostStringDestroy(HostString* string) {
    string->text = 0;
    string->length = 0;
    string->room = 0;
}

HOST_FORMAT_OPERATION uint32_t HostStringLength(const HostString* string) { return string->length; }

/* The zero-terminated text, valid while the string lives unchanged. */
HOST_FORMAT_OPERATION const SDChar* HostStringValue(const HostString* string) { return string->text; }

HOST_FORMAT_OPERATION void HostNumberFormatterCreate(HostNumberFormatter* formatter) {
    formatter->state = HOST_NUMBER_FORMATTER_LIVE;
}

/* A destroyed formatter formats nothing until it is created again. */
HOST_FORMAT_OPERATION void HostNumberFormatterDestroy(HostNumberFormatter* formatter) { formatter->state = 0; }

/* The zero-terminated format text that selects the general number format ("G"). */
HOST_FORMAT_OPERATION const SDChar* HostNumberFormatGeneral(void) { return u"G"; }

#else

HOSTAPI void HostStringCreate(HostString* string, SDChar* storage, uint32_t room);
HOSTAPI void HostStringDestroy(HostString* string);
HOSTAPI uint32_t HostStringLength(const HostString* string);
HOSTAPI const SDChar* HostStringValue(const HostString* string);
HOSTAPI void HostNumberFormatterCreate(HostNumberFormatter* formatter);
HOSTAPI void HostNumberFormatterDestroy(HostNumberFormatter* formatter);
HOSTAPI const SDChar* HostNumberFormatGeneral(void);

#endif

/*
 * Formats value in format into string: with replace nonzero the text
 * replaces what the string held, with replace zero it is appended. Returns 1
 * when the number was formatted and 0 when not: the format is not one this
 * formatter knows, the formatter is not live, or the text does not fit the
 * string's room. On 0 the string keeps what it held (unless a failure that a
 * test set up leaves its partial text there).
 */
HOSTAPI int32_t HostFormatNumber(HostNumberFormatter* formatter, double value, const SDChar* format, int32_t replace,
                                 HostString* string);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVSD_TAVHOST_FORMAT_H */
