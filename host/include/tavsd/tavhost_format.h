/*
 * Number formatter of the host layer: turns a double into UTF-16 text in a
 * number format. Both objects live in storage that the caller provides, so
 * no call allocates. A caller goes through them in this order:
 *
 *   HostString text;              HostStringCreate(&text);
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

/* Units a HostString holds, its terminator included. The longest text of the
 * general format has 24 units (-2.2250738585072014e-308). */
#define HOST_STRING_ROOM 64u

/* A UTF-16 string with room of its own; text is always zero-terminated. */
typedef struct HostString {
    uint32_t length; /* units before the terminator */
    SDChar text[HOST_STRING_ROOM];
} HostString;

/* A number formatter; its state is the host's own. */
typedef struct HostNumberFormatter {
    uint32_t state;
} HostNumberFormatter;

/* An empty string. */
HOSTAPI void HostStringCreate(HostString* string);
/* Leaves the string empty; its storage remains the caller's. */
HOSTAPI void HostStringDestroy(HostString* string);
HOSTAPI uint32_t HostStringLength(const HostString* string);
/* The zero-terminated text, valid while the string lives unchanged. */
HOSTAPI const SDChar* HostStringValue(const HostString* string);

HOSTAPI void HostNumberFormatterCreate(HostNumberFormatter* formatter);
/* A destroyed formatter formats nothing until it is created again. */
HOSTAPI void HostNumberFormatterDestroy(HostNumberFormatter* formatter);

/* The zero-terminated specification of the general number format. */
HOSTAPI const SDChar* HostNumberFormatGeneral(void);

/*
 * Formats value in format into string: with replace nonzero the text
 * replaces what the string held, with replace zero it is appended. Returns 1
 * when the number was formatted and 0 when not: the format is not one this
 * formatter knows, the formatter is not live, or the text does not fit the
 * string's room. On 0 the string keeps what it held (unless a failure set
 * up by HostNumberFormatFailNext leaves its partial text there).
 */
HOSTAPI int32_t HostFormatNumber(HostNumberFormatter* formatter, double value, const SDChar* format,
                                 int32_t replace, HostString* string);

/*
 * Test seam: the next count calls of HostFormatNumber, on any thread, return
 * 0. Each of them leaves partial (zero-terminated, cut to the string's room)
 * in its string, or, with partial null, leaves the string as it was. A count
 * of 0 ends the failures. Call it while no other thread is formatting.
 */
HOSTAPI void HostNumberFormatFailNext(uint32_t count, const SDChar* partial);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TAVSD_TAVHOST_FORMAT_H */
