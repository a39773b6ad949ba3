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
constexpr SDResult VariantResult(int variant) {
    constexpr SDResult results[kVariants] = {SD_OK, SD_OK, 7, SDERR_NOTFOUND};
    return results[variant];
}

// The id a name-to-id variant stores, namespace field zero.
constexpr SDId VariantId(int variant) { return 0x40000100u + static_cast<SDId>(variant); }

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

inline void Observe(Slot slot, int variant, SDId id, const void* first, const void* second) {
    FUZZ_CHECK(SD_ID_NAMESPACE(id) == 0);
    lastCall = CallRecord{slot, variant, id, 0, first, second};
}

inline const SDStringRef* VariantName(int variant) {
    static const SDStringRef names[kVariants] = {
        {2, const_cast<SDChar*>(u"n0")}, {2, const_cast<SDChar*>(u"n1")},
        {2, const_cast<SDChar*>(u"n2")}, {2, const_cast<SDChar*>(u"n3")}};
    return &names[variant];
}

template <int V>
SDResult NodeInfo(SDId id, void* nodeInfo) {
    Observe(Slot::NodeInfo, V, id, nodeInfo, nullptr);
    return VariantResult(V);
}

template <int V>
SDResult NameFromId(SDId id, const SDStringRef** name) {
    Observe(Slot::NameFromId, V, id, name, nullptr);
    *name = VariantName(V);
    return VariantResult(V);
}

// Stores its id on failure too: the library must then leave it as it is.
template <int V>
SDResult ElementIdFromName(const SDChar* name, SDId* id) {
    Observe(Slot::ElementId, V, 0, name, id);
    if (id != nullptr) *id = VariantId(V);
    return VariantResult(V);
}

template <int V>
SDResult AttributeIdFromName(SDId element, const SDChar* name, SDId* id) {
    Observe(Slot::AttributeId, V, 0, name, id);
    FUZZ_CHECK(SD_ID_NAMESPACE(element) == 0);
    lastCall.element = element;
    if (id != nullptr) *id = VariantId(V);
    return VariantResult(V);
}

template <int V, Slot S>
SDResult AttributeFromString(SDId id, const SDChar* text, void* value) {
    Observe(S, V, id, text, value);
    return VariantResult(V);
}

template <int V, Slot S>
SDResult AttributeToString(SDId id, const void* value, SDStringRef* out) {
    Observe(S, V, id, value, out);
    return VariantResult(V);
}

// Fills every callback slot of `info` with variant `variant`.
template <int V>
void FillVariant(SDSchemaInfo& info) {
    info.getNodeInfo = NodeInfo<V>;
    info.getNameFromId = NameFromId<V>;
    info.getElementIdFromName = ElementIdFromName<V>;
    info.getAttributeIdFromName = AttributeIdFromName<V>;
    info.attributeFromString58 = AttributeFromString<V, Slot::From58>;
    info.attributeFromString59 = AttributeFromString<V, Slot::From59>;
    info.attributeToString58 = AttributeToString<V, Slot::To58>;
    info.attributeToString59 = AttributeToString<V, Slot::To59>;
}

inline void FillCallbacks(SDSchemaInfo& info, int variant) {
    switch (variant) {
        case 0: FillVariant<0>(info); break;
        case 1: FillVariant<1>(info); break;
        case 2: FillVariant<2>(info); break;
        default: FillVariant<3>(info); break;
    }
}

}  // namespace fuzz
