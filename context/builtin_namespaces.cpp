// The two built-in namespaces of every context, in this order: their name
// texts and ids, the records built at compile time, the lookup by number,
// then the XML namespace's two callbacks.
#include "context/builtin_namespaces.h"

#include <cstddef>
#include <string_view>

namespace tavsd::internal {
namespace {

constexpr SDId kXmlLangId = 0x7C008001u;
constexpr SDId kXmlSpaceId = 0x7C008002u;

constexpr SDChar kLangText[] = u"lang";
constexpr SDChar kSpaceText[] = u"space";

// The name records point at constant text; clients receive them as const.
const SDStringRef kLangName = {4, const_cast<SDChar*>(kLangText)};
const SDStringRef kSpaceName = {5, const_cast<SDChar*>(kSpaceText)};

// getNameFromId of the XML namespace: 0x7C000001 is "lang", 0x7C000002 is
// "space"; any other id stores null and answers SDERR_NOTFOUND.
SDResult xmlGetNameFromId(SDId id, const SDStringRef** name);

// getAttributeIdFromName of the XML namespace, on any element: "lang" gives
// 0x7C008001 and "space" 0x7C008002 (ids that already carry index 2). Any
// other name answers SDERR_NOTFOUND with the id untouched; a null id pointer
// stores nothing.
SDResult xmlGetAttributeIdFromName(SDId element, const SDChar* name, SDId* id);

template <size_t UriSize, size_t PrefixSize>
constexpr SDSchemaInfo builtinInfo(uint16_t number, const SDChar (&uri)[UriSize], const SDChar (&prefix)[PrefixSize]) {
    static_assert(UriSize <= 256 && PrefixSize <= 33, "built-in texts fit their arrays");
    SDSchemaInfo info{};
    info.namespaceNumber = number;
    for (size_t i = 0; i < UriSize; ++i) info.uri[i] = uri[i];
    info.uriLength = static_cast<uint16_t>(UriSize - 1);
    for (size_t i = 0; i < PrefixSize; ++i) info.prefix[i] = prefix[i];
    info.prefixLength = static_cast<uint16_t>(PrefixSize - 1);
    return info;
}

constexpr SDSchemaInfo xmlNamespaceInfo() {
    SDSchemaInfo info = builtinInfo(2, u"http://www.w3.org/XML/1998/namespace", u"xml");
    info.getNameFromId = xmlGetNameFromId;
    info.getAttributeIdFromName = xmlGetAttributeIdFromName;
    return info;
}

}  // namespace

constinit const SchemaRecord kBuiltinNamespaces[3] = {
    {{false}, true, xmlNamespaceInfo(), {0u}, 0},
    {{false}, true, builtinInfo(4, u"http://www.w3.org/2001/XMLSchema-instance", u"xsi"), {0u}, 0},
    {{false}, true, SDSchemaInfo{}, {0u}, 0},
};

static_assert(xmlNamespaceInfo().uriLength == 36);
static_assert(builtinInfo(4, u"http://www.w3.org/2001/XMLSchema-instance", u"xsi").uriLength == 41);

const SchemaRecord* findBuiltinNamespace(uint16_t number) {
    for (const SchemaRecord* record = kBuiltinNamespaces; record->info.namespaceNumber != 0; ++record) {
        if (record->info.namespaceNumber == number) return record;
    }
    return nullptr;
}

namespace {

SDResult xmlGetNameFromId(SDId id, const SDStringRef** name) {
    switch (id) {
        case SD_ID_MASKED(kXmlLangId): *name = &kLangName; return SD_OK;
        case SD_ID_MASKED(kXmlSpaceId): *name = &kSpaceName; return SD_OK;
        default: *name = nullptr; return SDERR_NOTFOUND;
    }
}

SDResult xmlGetAttributeIdFromName(SDId /*element*/, const SDChar* name, SDId* id) {
    SDId found;
    if (std::u16string_view(name) == kLangText) {
        found = kXmlLangId;
    } else if (std::u16string_view(name) == kSpaceText) {
        found = kXmlSpaceId;
    } else {
        return SDERR_NOTFOUND;
    }
    if (id != nullptr) *id = found;
    return SD_OK;
}

}  // namespace

}  // namespace tavsd::internal
