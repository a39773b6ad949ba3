// Schema records for the registry tests, shared by the test provider modules
// and the tests themselves: a complete record for a namespace number, and the
// ways a record can break the registry's rules.
#pragma once

#include <cstdint>
#include <cstring>

#include "tavsd/sdtypes.h"

namespace fixtures {

// These stubs fill the callback slots with non-null functions of the right signature. They report
// not found and leave their out-parameters unwritten, so the result has to be read before any
// output.
inline SDResult noNodeInfo(SDId, void*) { return SDERR_NOTFOUND; }
inline SDResult noNameFromId(SDId, const SDStringRef**) { return SDERR_NOTFOUND; }
inline SDResult noElementId(const SDChar*, SDId*) { return SDERR_NOTFOUND; }
inline SDResult noAttributeId(SDId, const SDChar*, SDId*) { return SDERR_NOTFOUND; }
inline SDResult noFromString(SDId, const SDChar*, void*) { return SDERR_NOTFOUND; }
inline SDResult noToString(SDId, const void*, SDStringRef*) { return SDERR_NOTFOUND; }

// Only the two addresses are used here: distinct, non-null values for the nodeFactory slots.
inline int nodeFactoryWords[2];

// N is deduced from the field but not checked: text may have at most N - 1 characters, because the
// terminator goes to field[length]. The returned length leaves the terminator out, so "test.dtd"
// writes nine units and gives 8.
template <size_t N>
inline uint16_t putText(SDChar (&field)[N], const char* text) {
    size_t length = std::strlen(text);
    for (size_t unit = 0; unit < length; ++unit) field[unit] = static_cast<SDChar>(text[unit]);
    field[length] = 0;
    return static_cast<uint16_t>(length);
}

// The URI every complete record of `number` carries: "urn:tavsd:test:<number>".
inline void uriOf(uint16_t number, char (&text)[32]) {
    std::strcpy(text, "urn:tavsd:test:");
    char digits[8];
    int count = 0;
    // The body runs before the test so that 0 still yields one digit. Digits arrive lowest first:
    // 205 is stored as 5, 0, 2, and the loop below copies them backwards.
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number = static_cast<uint16_t>(number / 10);
    } while (number != 0);
    size_t at = std::strlen(text);
    while (count > 0) text[at++] = digits[--count];
    text[at] = 0;
}

// A record that meets every rule; the cleared record is filled as a provider would.
inline void fillSchema(SDSchemaInfo& info, uint16_t number) {
    // Fields not assigned here keep what the caller left in them, which is why the record must be
    // cleared first.
    char uri[32];
    uriOf(number, uri);
    info.namespaceNumber = number;
    info.uriLength = putText(info.uri, uri);
    info.dtdLength = putText(info.dtd, "test.dtd");
    info.prefixLength = putText(info.prefix, "t");
    info.getNodeInfo = noNodeInfo;
    info.nodeFactory[0] = &nodeFactoryWords[0];
    info.nodeFactory[1] = &nodeFactoryWords[1];
    info.getNameFromId = noNameFromId;
    info.getElementIdFromName = noElementId;
    info.getAttributeIdFromName = noAttributeId;
    info.attributeFromString58 = noFromString;
    info.attributeFromString59 = noFromString;
    info.attributeToString58 = noToString;
    info.attributeToString59 = noToString;
    info.elementCount = number;
}

// Ways to spoil a complete record, one rule each (the last keeps every rule:
// getNodeInfo may be null).
enum BrokenRule {
    // Values run from 0 without gaps, so a loop up to BrokenRuleCount reaches every way. A new one
    // belongs before the count and needs a case in breakRule, or the record stays complete
    // unnoticed.
    NumberZero,
    UriLengthZero,
    UriLengthShort,
    UriWithoutZero,
    DtdLengthLong,
    DtdWithoutZero,
    PrefixLengthShort,
    PrefixWithoutZero,
    FirstFactoryWordNull,
    SecondFactoryWordNull,
    NameFromIdNull,
    ElementIdNull,
    AttributeIdNull,
    FromString58Null,
    FromString59Null,
    ToString58Null,
    ToString59Null,
    NodeInfoNullOnly,
    BrokenRuleCount
};

// Expects a record already filled by fillSchema, since a case changes only what its own rule
// concerns.
inline void breakRule(SDSchemaInfo& info, int rule) {
    switch (rule) {
        case NumberZero: info.namespaceNumber = 0; break;
        case UriLengthZero: info.uriLength = 0; break;
        // A complete URI has at least 16 units, 15 of prefix and one digit, so 5 is nonzero yet
        // never matches.
        case UriLengthShort: info.uriLength = 5; break;
        case UriWithoutZero:
            // Overwriting the whole field removes the terminator and any zeros after it.
            for (SDChar& unit : info.uri) unit = u'u';
            info.uriLength = 256;
            break;
        // One more than the eight units of "test.dtd".
        case DtdLengthLong: info.dtdLength = 9; break;
        case DtdWithoutZero:
            for (SDChar& unit : info.dtd) unit = u'd';
            info.dtdLength = 0;
            break;
        case PrefixLengthShort: info.prefixLength = 0; break;
        case PrefixWithoutZero:
            for (SDChar& unit : info.prefix) unit = u'p';
            info.prefixLength = 33;
            break;
        case FirstFactoryWordNull: info.nodeFactory[0] = nullptr; break;
        case SecondFactoryWordNull: info.nodeFactory[1] = nullptr; break;
        case NameFromIdNull: info.getNameFromId = nullptr; break;
        case ElementIdNull: info.getElementIdFromName = nullptr; break;
        case AttributeIdNull: info.getAttributeIdFromName = nullptr; break;
        case FromString58Null: info.attributeFromString58 = nullptr; break;
        case FromString59Null: info.attributeFromString59 = nullptr; break;
        case ToString58Null: info.attributeToString58 = nullptr; break;
        case ToString59Null: info.attributeToString59 = nullptr; break;
        case NodeInfoNullOnly: info.getNodeInfo = nullptr; break;
        default: break;
    }
}

}  // namespace fixtures
