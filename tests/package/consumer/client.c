/* client URI ELEMENT: initialises tavsd, finds the namespace and the
 * element, and converts one value each way. */
#include <stdio.h>
#include <string.h>

#include <tavsd/tavsd.h>

/* Makes a single pass: both arguments are widened, the URI gives the namespace number that the
   element lookup needs, and status drops to 0 only when every step has succeeded. */
static void widen(const char* text, SDChar* out, size_t room) {
    size_t i = 0;
    /* Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. Text
       is cut at room - 1 units to leave space for the terminator. */
    for (; text[i] != 0 && i + 1 < room; ++i) out[i] = (SDChar)(unsigned char)text[i];
    out[i] = 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: client URI ELEMENT\n");
        return 2;
    }
    SDChar uri[256], element[64];
    widen(argv[1], uri, 256);
    widen(argv[2], element, 64);

    int status = 1;
    SDContext* context = NULL;
    if (SDInit() != SD_OK) return 1;
    if (SDCreate(&context) == SD_OK) {
        uint16_t ns = 0;
        SDId id = 0;
        SDResult found = SDGetNamespaceId(context, uri, &ns);
        if (found == SD_OK) found = SDGetElementIdFromName(context, ns, element, &id);
        int32_t number = 0;
        SDChar text[16];
        /* The length goes in as the room, 16 units, and comes back as the text's length, 3 for
           "-42". */
        SDStringRef out = {16, text};
        if (found == SD_OK && SDIntFromString(u"-42", &number) == SD_OK && SDIntToString(&number, &out) == SD_OK &&
            out.length == 3) {
            printf("namespace %u, element %s 0x%08X\n", (unsigned)ns, argv[2], (unsigned)id);
            status = 0;
        } else {
            printf("lookup failed: %d\n", (int)found);
        }
        SDDestroy(context);
    }
    SDDeInit();
    return status;
}
