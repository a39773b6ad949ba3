/*
 * Wraps libxml2 and Xerces-C so that their one-time initialisation happens on first use, inside
 * function-local statics, and checks a libxml2 reading against ours by parsing both texts and
 * comparing the values; a text that fails to parse counts as a difference.
 */
#include "peers.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace bench {

xmlSchemaTypePtr libxml2Type(xmlSchemaValType type) {
    static const bool initialised = [] {
        xmlSchemaInitTypes();
        return true;
    }();
    (void)initialised;
    return xmlSchemaGetBuiltInType(type);
}

bool libxml2ReadsSame(xmlSchemaTypePtr type, const char* text, const std::string& oursText) {
    // Null at first, so the frees below also work when a parse fails or the second never runs.
    xmlSchemaValPtr theirs = nullptr;
    xmlSchemaValPtr ours = nullptr;
    const bool parsed =
        xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(text), &theirs, nullptr) == 0 &&
        xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(oursText.c_str()), &ours, nullptr) == 0;
    const bool same = parsed && xmlSchemaCompareValues(theirs, ours) == 0;
    xmlSchemaFreeValue(theirs);
    xmlSchemaFreeValue(ours);
    return same;
}

void useXerces() {
    static const bool initialised = [] {
        xercesc::XMLPlatformUtils::Initialize();
        return true;
    }();
    (void)initialised;
}

}  // namespace bench
