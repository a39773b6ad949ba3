/* A C11 client of the shared library: a few conversions in both directions. */
#include <stdio.h>
#include <string.h>

#include "tavsd/tavsd.h"

static int failures = 0;

/* A failed check is only counted, so the later ones still run. */
static void check(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    int32_t number = 0;
    check(SDIntFromString(u"-12", &number) == SD_OK && number == -12, "SDIntFromString");

    uint32_t hex = 0;
    /* Parsing stops at the g, and the digit read before it stays in the output. */
    check(SDHexBinaryFromString(u"1g", &hex) == SDERR_BADCHAR && hex == 1, "SDHexBinaryFromString");

    SDChar buffer[32];
    SDStringRef out = {32, buffer};
    /* Eight bytes are three 2-byte units and the terminator. */
    check(SDIntToString(&number, &out) == SD_OK && out.length == 3 && memcmp(buffer, u"-12", 8) == 0, "SDIntToString");

    uint32_t truth = 2;
    /* Any nonzero value formats as true, four units; false would give five. */
    check(SDBooleanToString(&truth, &out) == SD_OK && out.length == 4, "SDBooleanToString");

    check(SDDecimalFromString(u"1.0", &number) == SDERR_NOTIMPLEMENTED, "SDDecimalFromString");

    SDDateTime when;
    check(SDDateTimeFromString(u"2004-04-12T10:00:00-05:00", &when) == SD_OK && when.date.year == 2004 &&
              when.timeZone.negative == 1,
          "SDDateTimeFromString");

    /* The 6 is the number of check calls above and must change with them. */
    printf("%d passed, %d failed\n", 6 - failures, failures);
    return failures == 0 ? 0 : 1;
}
