// Well-formed schema callbacks for the provider-record target. Each slot has
// four variants; a record takes one variant for all its slots, so the
// answer a query gets names the record whose callback ran. Every callback
// checks what the library hands it: ids with the namespace field cleared,
// and the caller's pointers unchanged.
#pragma once

#include "fuzz_support.h"
#include "tavsd/provider.h"

namespace fuzz {

constexpr int kVariants = 4;

// The result each variant answers: success, or a code the library must pass
// on unchanged (7 is no code of the library's).
constexpr SDResult variantResult(int variant) {
    constexpr SDResult results[kVariants] = {SD_OK, SD_OK, 7, SDERR_NOTFOUND};
    return results[variant];
}

// The id a name-to-id variant stores, namespace field zero.
constexpr SDId variantId(int variant) { return 0x40000100u + static_cast<SDId>(variant); }

// What the last callback saw, for the driver to compare with what it asked.
enum class Slot { None, NodeInfo, NameFromId, ElementId, AttributeId, From58, From59, To58, To59 };
struct CallRecord {
    Slot slot = Slot::None;
    int variant = -1;
    SDId id = 0;
    SDId element = 0;
    const void* first = nullptr;   // name, text or value pointer
    const void* second = nullptr;  // id, value or out pointer
};
inline CallRecord lastCall;

inline void observe(Slot slot, int variant, SDId id, const void* first, const void* second) {
    FUZZ_CHECK(SD_ID_NAMESPACE(id) == 0);
    lastCall = CallRecord{slot, variant, id, 0, first, second};
}

inline const SDStringRef* variantName(int variant) {
    static const SDStringRef names[kVariants] = {{2, const_cast<SDChar*>(u"n0")},
                                                 {2, const_cast<SDChar*>(u"n1")},
                                                 {2, const_cast<SDChar*>(u"n2")},
                                                 {2, const_cast<SDChar*>(u"n3")}};
    return &names[variant];
}

template <int V>
SDResult nodeInfo(SDId id, void* nodeInfo) {
    observe(Slot::NodeInfo, V, id, nodeInfo, nullptr);
    return variantResult(V);
}

template <int V>
SDResult nameFromId(SDId id, const SDStringRef** name) {
    observe(Slot::NameFromId, V, id, name, nullptr);
    *name = variantName(V);
    return variantResult(V);
}

// Stores its id on failure too: the library must then leave it as it is.
template <int V>
SDResult elementIdFromName(const SDChar* name, SDId* id) {
    observe(Slot::ElementId, V, 0, name, id);
    if (id != nullptr) *id = variantId(V);
    return variantResult(V);
}

template <int V>
SDResult attributeIdFromName(SDId element, const SDChar* name, SDId* id) {
    observe(Slot::AttributeId, V, 0, name, id);
    FUZZ_CHECK(SD_ID_NAMESPACE(element) == 0);
    lastCall.element = element;
    if (id != nullptr) *id = variantId(V);
    return variantResult(V);
}

template <int V, Slot S>
SDResult attributeFromString(SDId id, const SDChar* text, void* value) {
    observe(S, V, id, text, value);
    return variantResult(V);
}

template <int V, Slot S>
SDResult attributeToString(SDId id, const void* value, SDStringRef* out) {
    observe(S, V, id, value, out);
    return variantResult(V);
}

// Fills every callback slot of `info` with variant `variant`.
template <int V>
void fillVariant(SDSchemaInfo& info) {
    info.getNodeInfo = nodeInfo<V>;
    info.getNameFromId = nameFromId<V>;
    info.getElementIdFromName = elementIdFromName<V>;
    info.getAttributeIdFromName = attributeIdFromName<V>;
    info.attributeFromString58 = attributeFromString<V, Slot::From58>;
    info.attributeFromString59 = attributeFromString<V, Slot::From59>;
    info.attributeToString58 = attributeToString<V, Slot::To58>;
    info.attributeToString59 = attributeToString<V, Slot::To59>;
}

inline void fillCallbacks(SDSchemaInfo& info, int variant) {
    switch (variant) {
        case 0: fillVariant<0>(info); break;
        case 1: fillVariant<1>(info); break;
        case 2: fillVariant<2>(info); break;
        default: fillVariant<3>(info); break;
    }
}

}  // namespace fuzz
