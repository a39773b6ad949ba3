/*
 * An example provider module: the "palette" schema, a small vocabulary for
 * colour palettes and gradients.
 *
 *   <pal:palette name="Autumn" version="3" created="2024-10-01T09:30:00Z">
 *     <pal:swatch name="Rust" colour="#B7410E" opacity="0.9" locked="true"/>
 *     <pal:gradient angle="45" transition="PT0.5S">
 *       <pal:stop offset="0" colour="#FFD700"/>
 *       <pal:stop offset="1" colour="#8B0000" opacity="0.5"/>
 *     </pal:gradient>
 *   </pal:palette>
 *
 * Every attribute value but one converts through tavsd's own converters,
 * chosen by the datatype code inside the attribute's id. The colour uses
 * datatype code 58, so tavsd hands its text to this module's own callbacks:
 * "#RRGGBB" becomes the 32-bit value 0x00RRGGBB and back.
 *
 * A provider needs nothing from tavsd at run time: it only fills records
 * and answers callbacks, so it links against no tavsd library.
 */
#include <stddef.h>
#include <stdint.h>

#include "tavsd/provider.h"

#define PALETTE_EXPORT __attribute__((visibility("default")))

/* An id carries its datatype code (SD_TYPE_ of sdtypes.h) in bits 26-31:
 * SD_TYPE_NONE for the elements, the library's types for most attributes, and
 * SD_TYPE_SCHEMA58 for the colour, which this module converts itself. */
#define MAKE_ID(code, local) (((SDId)(code) << 26) | (SDId)(local))
#define LOCAL_OF(id) ((id)&0x3FFFu)

/* Elements: local ids 1 to 4. */
enum { PALETTE = 1, SWATCH, GRADIENT, STOP, ELEMENT_COUNT = 4 };

/* Attributes: local ids from 16 on, each allowed on a set of elements. */
#define ON(element) (1u << (element))

typedef struct Name {
    SDId id;
    uint32_t allowedOn; /* attributes: the elements that carry it */
    SDStringRef name;
} Name;

#define NAME(id, on, text)                                                 \
    {                                                                      \
        (id), (on), { sizeof(text) / sizeof(SDChar) - 1, (SDChar*)(text) } \
    }

static const Name elements[] = {
    NAME(MAKE_ID(SD_TYPE_NONE, PALETTE), 0, u"palette"),
    NAME(MAKE_ID(SD_TYPE_NONE, SWATCH), 0, u"swatch"),
    NAME(MAKE_ID(SD_TYPE_NONE, GRADIENT), 0, u"gradient"),
    NAME(MAKE_ID(SD_TYPE_NONE, STOP), 0, u"stop"),
};

static const Name attributes[] = {
    NAME(MAKE_ID(SD_TYPE_STRING, 16), ON(PALETTE) | ON(SWATCH), u"name"),
    NAME(MAKE_ID(SD_TYPE_UNSIGNEDSHORT, 17), ON(PALETTE), u"version"),
    NAME(MAKE_ID(SD_TYPE_DATETIME, 18), ON(PALETTE), u"created"),
    NAME(MAKE_ID(SD_TYPE_SCHEMA58, 19), ON(SWATCH) | ON(STOP), u"colour"),
    NAME(MAKE_ID(SD_TYPE_DOUBLE, 20), ON(SWATCH) | ON(STOP), u"opacity"),
    NAME(MAKE_ID(SD_TYPE_BOOLEAN, 21), ON(SWATCH), u"locked"),
    NAME(MAKE_ID(SD_TYPE_INT, 22), ON(GRADIENT), u"angle"),
    NAME(MAKE_ID(SD_TYPE_DURATION, 23), ON(GRADIENT), u"transition"),
    NAME(MAKE_ID(SD_TYPE_FLOAT, 24), ON(STOP), u"offset"),
};

#define COUNT_OF(array) (sizeof(array) / sizeof((array)[0]))

static int sameText(const SDChar* a, const SDChar* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

static SDResult getNameFromId(SDId id, const SDStringRef** name) {
    for (size_t i = 0; i < COUNT_OF(elements); ++i) {
        if (elements[i].id == id) {
            *name = &elements[i].name;
            return SD_OK;
        }
    }
    for (size_t i = 0; i < COUNT_OF(attributes); ++i) {
        if (attributes[i].id == id) {
            *name = &attributes[i].name;
            return SD_OK;
        }
    }
    *name = NULL;
    return SDERR_NOTFOUND;
}

static SDResult getElementIdFromName(const SDChar* name, SDId* id) {
    for (size_t i = 0; i < COUNT_OF(elements); ++i) {
        if (sameText(elements[i].name.text, name)) {
            if (id != NULL) *id = elements[i].id;
            return SD_OK;
        }
    }
    return SDERR_NOTFOUND;
}

/* The element arrives with its namespace field cleared; an attribute is
 * found only on the elements that carry it. */
static SDResult getAttributeIdFromName(SDId element, const SDChar* name, SDId* id) {
    uint32_t local = LOCAL_OF(element);
    if (SD_ID_DATATYPE(element) != SD_TYPE_NONE || local < PALETTE || local > STOP) return SDERR_NOTFOUND;
    for (size_t i = 0; i < COUNT_OF(attributes); ++i) {
        if ((attributes[i].allowedOn & ON(local)) && sameText(attributes[i].name.text, name)) {
            if (id != NULL) *id = attributes[i].id;
            return SD_OK;
        }
    }
    return SDERR_NOTFOUND;
}

static int hexDigit(SDChar c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

/* "#RRGGBB" (either case) to the uint32_t 0x00RRGGBB. The value is set to 0
 * first, as tavsd's own parsers do. */
static SDResult colourFromString(SDId id, const SDChar* text, void* value) {
    if (id != MAKE_ID(SD_TYPE_SCHEMA58, 19)) return SDERR_NOTFOUND;
    uint32_t* colour = (uint32_t*)value;
    *colour = 0;
    if (text[0] != u'#') return SDERR_BADCHAR;
    uint32_t result = 0;
    for (int i = 1; i <= 6; ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) return SDERR_BADCHAR; /* also a text that ends early */
        result = (result << 4) | (uint32_t)digit;
    }
    if (text[7] != 0) return SDERR_BADCHAR;
    *colour = result;
    return SD_OK;
}

/* The uint32_t 0x00RRGGBB to "#RRGGBB" in the caller's buffer, with a
 * terminator; like tavsd's copying formatters it reports the length needed
 * and writes nothing when the capacity is too small. */
static SDResult colourToString(SDId id, const void* value, SDStringRef* out) {
    static const char digits[] = "0123456789ABCDEF";
    if (id != MAKE_ID(SD_TYPE_SCHEMA58, 19)) return SDERR_NOTFOUND;
    uint32_t colour = *(const uint32_t*)value;
    if (colour > 0xFFFFFFu) return SDERR_BADCHAR;
    if (out->length < 8) {
        out->length = 7;
        return SDERR_BUFFERTOOSMALL;
    }
    out->text[0] = u'#';
    for (int i = 0; i < 6; ++i) out->text[1 + i] = (SDChar)digits[(colour >> (20 - 4 * i)) & 0xFu];
    out->text[7] = 0;
    out->length = 7;
    return SD_OK;
}

/* The schema has no attribute of code 59, but a registered schema must
 * fill both slots. */
static SDResult noCode59FromString(SDId id, const SDChar* text, void* value) {
    (void)id;
    (void)text;
    (void)value;
    return SDERR_NOTFOUND;
}

static SDResult noCode59ToString(SDId id, const void* value, SDStringRef* out) {
    (void)id;
    (void)value;
    (void)out;
    return SDERR_NOTFOUND;
}

/* The two node-factory words are opaque to tavsd; a document builder that
 * knows this schema would find its factory here. */
static const char factoryName[] = "palette-document-builder";
static const uint32_t factoryVersion = 1;

static void copyText(SDChar* destination, const SDChar* source, uint16_t* length) {
    uint16_t n = 0;
    while (source[n] != 0) {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = 0;
    *length = n;
}

PALETTE_EXPORT uint32_t SDGetSchemaCount(void) { return 1; }

/* tavsd clears the record before the call; fill what the schema has. */
PALETTE_EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    if (index != 0) return SDERR_NOTFOUND;
    info->namespaceNumber = 12; /* 1 to 64: every new context holds it at index 12 */
    copyText(info->uri, u"http://example.org/ns/palette", &info->uriLength);
    copyText(info->dtd, u"palette.dtd", &info->dtdLength);
    copyText(info->prefix, u"pal", &info->prefixLength);
    info->getNodeInfo = NULL; /* optional: this schema describes no nodes */
    info->nodeFactory[0] = (void*)factoryName;
    info->nodeFactory[1] = (void*)&factoryVersion;
    info->getNameFromId = getNameFromId;
    info->getElementIdFromName = getElementIdFromName;
    info->getAttributeIdFromName = getAttributeIdFromName;
    info->attributeFromString58 = colourFromString;
    info->attributeFromString59 = noCode59FromString;
    info->attributeToString58 = colourToString;
    info->attributeToString59 = noCode59ToString;
    info->elementCount = ELEMENT_COUNT;
    return SD_OK;
}
