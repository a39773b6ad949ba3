/* A schema record filled as a provider fills it, for test providers written
 * in C or C++ and for the tests themselves: one record that keeps every rule
 * the registry checks. Header only, so that a provider module needs nothing
 * but this file to build. */
#ifndef TAVSD_TESTS_SUPPORT_SCHEMA_RECORD_H
#define TAVSD_TESTS_SUPPORT_SCHEMA_RECORD_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "tavsd/provider.h"

#ifdef __cplusplus
#define SUPPORT_FUNCTION inline
#else
#define SUPPORT_FUNCTION static inline
#endif

/* Callbacks that keep the rules and know nothing. */
SUPPORT_FUNCTION SDResult SupportNoNodeInfo(SDId id, void* nodeInfo) {
    (void)id, (void)nodeInfo;
    return SDERR_NOTFOUND;
}
SUPPORT_FUNCTION SDResult SupportNoNameFromId(SDId id, const SDStringRef** name) {
    (void)id, (void)name;
    return SDERR_NOTFOUND;
}
SUPPORT_FUNCTION SDResult SupportNoElementId(const SDChar* name, SDId* id) {
    (void)name, (void)id;
    return SDERR_NOTFOUND;
}
SUPPORT_FUNCTION SDResult SupportNoAttributeId(SDId element, const SDChar* name, SDId* id) {
    (void)element, (void)name, (void)id;
    return SDERR_NOTFOUND;
}
SUPPORT_FUNCTION SDResult SupportNoFromString(SDId id, const SDChar* text, void* value) {
    (void)id, (void)text, (void)value;
    return SDERR_NOTFOUND;
}
SUPPORT_FUNCTION SDResult SupportNoToString(SDId id, const void* value, SDStringRef* out) {
    (void)id, (void)value, (void)out;
    return SDERR_NOTFOUND;
}

/* The two nodeFactory words of every filled record. */
SUPPORT_FUNCTION void** SupportNodeFactoryWords(void) {
    static int words[2];
    static void* addresses[2] = {&words[0], &words[1]};
    return addresses;
}

/* Appends the 8-bit `text` (one unit per byte) to the `length` units of
 * `field` (room units in all), keeps the terminator after it, and returns
 * the new length. Text that does not fit is cut. */
SUPPORT_FUNCTION uint16_t SupportAppendText(SDChar* field, size_t room, size_t length, const char* text) {
    while (*text != 0 && length + 1 < room) field[length++] = (SDChar)(unsigned char)*text++;
    field[length] = 0;
    return (uint16_t)length;
}

/* Appends `number` in decimal, as SupportAppendText does. */
SUPPORT_FUNCTION uint16_t SupportAppendNumber(SDChar* field, size_t room, size_t length, uint32_t number) {
    char digits[11];
    size_t count = 0;
    do {
        digits[count++] = (char)('0' + number % 10);
        number /= 10;
    } while (number != 0);
    char text[11];
    size_t at = 0;
    while (count != 0) text[at++] = digits[--count];
    text[at] = 0;
    return SupportAppendText(field, room, length, text);
}

#define SUPPORT_ROOM(field) (sizeof(field) / sizeof((field)[0]))

/* Clears the record and fills it so that it keeps every rule: namespace
 * `number` (0 breaks the rule of the number, on purpose), the URI
 * "<uriStem><uriNumber>", no DTD and no prefix, the callbacks above and the
 * shared nodeFactory words, elementCount 0. */
SUPPORT_FUNCTION void SupportFillSchema(SDSchemaInfo* info, uint16_t number, const char* uriStem, uint32_t uriNumber) {
    memset(info, 0, sizeof *info);
    info->namespaceNumber = number;
    info->uriLength = SupportAppendText(info->uri, SUPPORT_ROOM(info->uri), 0, uriStem);
    info->uriLength = SupportAppendNumber(info->uri, SUPPORT_ROOM(info->uri), info->uriLength, uriNumber);
    info->getNodeInfo = SupportNoNodeInfo;
    info->nodeFactory[0] = SupportNodeFactoryWords()[0];
    info->nodeFactory[1] = SupportNodeFactoryWords()[1];
    info->getNameFromId = SupportNoNameFromId;
    info->getElementIdFromName = SupportNoElementId;
    info->getAttributeIdFromName = SupportNoAttributeId;
    info->attributeFromString58 = SupportNoFromString;
    info->attributeFromString59 = SupportNoFromString;
    info->attributeToString58 = SupportNoToString;
    info->attributeToString59 = SupportNoToString;
}

#endif
