/* The smallest useful provider: one schema with one element, reached by URI
 * (its namespace number is above 64). */
#include <tavsd/provider.h>

/* Default visibility keeps the two entry points findable by symbol lookup even in a build that
   hides symbols by default. */
#define ENTRY __attribute__((visibility("default")))

/* The 5 counts the characters without the terminator; isHello spells the name again, so a rename
   must change both. */
static SDStringRef helloName = {5, (SDChar*)u"hello"};
/* Only its address is used, for both nodeFactory slots. */
static int factory;

static int isHello(const SDChar* name) {
    const SDChar* hello = u"hello";
    while (*name != 0 && *name == *hello) ++name, ++hello;
    /* Equal here only if both strings ended together: "hell" stops at 0 against 'o', "hello!" at
       '!' against 0. */
    return *name == *hello;
}

static SDResult nameFromId(SDId id, const SDStringRef** name) {
    *name = id == 1 ? &helloName : 0;
    return id == 1 ? SD_OK : SDERR_NOTFOUND;
}

static SDResult elementId(const SDChar* name, SDId* id) {
    if (!isHello(name)) return SDERR_NOTFOUND;
    /* A null id lets a caller ask only whether the name exists. */
    if (id) *id = 1;
    return SD_OK;
}

static SDResult attributeId(SDId element, const SDChar* name, SDId* id) {
    (void)element, (void)name, (void)id;
    return SDERR_NOTFOUND;
}

static SDResult fromString(SDId id, const SDChar* text, void* value) {
    (void)id, (void)text, (void)value;
    return SDERR_NOTFOUND;
}

static SDResult toString(SDId id, const void* value, SDStringRef* out) {
    (void)id, (void)value, (void)out;
    return SDERR_NOTFOUND;
}

ENTRY uint32_t SDGetSchemaCount(void) { return 1; }

ENTRY SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    static const SDChar uri[] = u"urn:example:greetings";
    (void)index;
    info->namespaceNumber = 100;
    /* The terminator is not copied; uriLength ends at 21, the number of characters written. */
    for (uint16_t i = 0; uri[i] != 0; ++i) info->uri[i] = uri[i], info->uriLength = i + 1;
    info->nodeFactory[0] = &factory;
    info->nodeFactory[1] = &factory;
    info->getNameFromId = nameFromId;
    info->getElementIdFromName = elementId;
    info->getAttributeIdFromName = attributeId;
    info->attributeFromString58 = fromString;
    info->attributeFromString59 = fromString;
    info->attributeToString58 = toString;
    info->attributeToString59 = toString;
    return SD_OK;
}
