// The two built-in namespaces of every context, in this order: their name
// texts and ids, the records built at compile time, the lookup by number,
// then the XML namespace's two callbacks.
#include "context/builtin_namespaces.h"

#include <cstddef>
#include <string_view>

namespace tavsd {
namespace {

constexpr SDId SDXmlLangId = 0x7C008001u;
constexpr SDId SDXmlSpaceId = 0x7C008002u;

constexpr SDChar SDLangText[] = u"lang";
constexpr SDChar SDSpaceText[] = u"space";

// The name records point at constant text; clients receive them as const.
const SDStringRef SDLangName = {4, const_cast<SDChar*>(SDLangText)};
const SDStringRef SDSpaceName = {5, const_cast<SDChar*>(SDSpaceText)};

// getNameFromId of the XML namespace: 0x7C000001 is "lang", 0x7C000002 is
// "space"; any other id stores null and answers SDERR_NOTFOUND.
SDResult SDXmlGetNameFromId(SDId id, const SDStringRef** name);

// getAttributeIdFromName of the XML namespace, on any element: "lang" gives
// 0x7C008001 and "space" 0x7C008002 (ids that already carry index 2). Any
// other name answers SDERR_NOTFOUND with the id untouched; a null id pointer
// stores nothing.
SDResult SDXmlGetAttributeIdFromName(SDId element, const SDChar* name, SDId* id);

template <size_t UriSize, size_t PrefixSize>
constexpr SDSchemaInfo SDBuiltinInfo(uint16_t number, const SDChar (&uri)[UriSize],
                                     const SDChar (&prefix)[PrefixSize]) {
    static_assert(UriSize <= 256 && PrefixSize <= 33, "built-in texts fit their arrays");
    SDSchemaInfo info{};
    info.namespaceNumber = number;
    for (size_t i = 0; i < UriSize; ++i) info.uri[i] = uri[i];
    info.uriLength = static_cast<uint16_t>(UriSize - 1);
    for (size_t i = 0; i < PrefixSize; ++i) info.prefix[i] = prefix[i];
    info.prefixLength = static_cast<uint16_t>(PrefixSize - 1);
    return info;
}

constexpr SDSchemaInfo SDXmlNamespaceInfo() {
    SDSchemaInfo info = SDBuiltinInfo(2, u"http://www.w3.org/XML/1998/namespace", u"xml");
    info.getNameFromId = SDXmlGetNameFromId;
    info.getAttributeIdFromName = SDXmlGetAttributeIdFromName;
    return info;
}

}  // namespace

constinit const SDSchemaRecord SDBuiltinNamespaces[3] = {
    {SDXmlNamespaceInfo(), {0u}, {false}, true, 0},
    {SDBuiltinInfo(4, u"http://www.w3.org/2001/XMLSchema-instance", u"xsi"), {0u}, {false}, true, 0},
    {SDSchemaInfo{}, {0u}, {false}, true, 0},
};

static_assert(SDXmlNamespaceInfo().uriLength == 36);
static_assert(SDBuiltinInfo(4, u"http://www.w3.org/2001/XMLSchema-instance", u"xsi").uriLength == 41);

const SDSchemaRecord* SDFindBuiltinNamespace(uint16_t number) {
    for (const SDSchemaRecord* record = SDBuiltinNamespaces; record->info.namespaceNumber != 0; ++record) {
        if (record->info.namespaceNumber == number) return record;
    }
    return nullptr;
}

namespace {

SDResult SDXmlGetNameFromId(SDId id, const SDStringRef** name) {
    switch (id) {
        case SD_ID_MASKED(SDXmlLangId):
            *name = &SDLangName;
            return SD_OK;
        case SD_ID_MASKED(SDXmlSpaceId):
            *name = &SDSpaceName;
            return SD_OK;
        default:
            *name = nullptr;
            return SDERR_NOTFOUND;
    }
}

SDResult SDXmlGetAttributeIdFromName(SDId /*element*/, const SDChar* name, SDId* id) {
    SDId found;
    if (std::u16string_view(name) == SDLangText) {
        found = SDXmlLangId;
    } else if (std::u16string_view(name) == SDSpaceText) {
        found = SDXmlSpaceId;
    } else {
        return SDERR_NOTFOUND;
    }
    if (id != nullptr) *id = found;
    return SD_OK;
}

}  // namespace

}  // namespace tavsd
