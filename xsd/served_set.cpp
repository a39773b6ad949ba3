// The process-wide served set (one per copy of this library) and the
// functions that the registry calls for it: the two entry points and, per
// schema slot, the seven callbacks, each a template instance bound to its
// slot number.
#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "served_slots.h"
#include "set_model.h"
#include "tavsd/tavsd.h"

namespace tavsd::xsd {

namespace {

// Guards servedOwner and keeps each change of owner and raw pointer together as one step for other
// writers.
std::mutex servedLock;
// Holds the reference that keeps the Impl behind the raw pointer below alive.
std::shared_ptr<const SchemaSet> servedOwner;
// Read by the callbacks on the clients' threads without a lock.
std::atomic<const SchemaSet::Impl*> served{nullptr};

// The acquire load pairs with the release store in serveSchemaSet, so a thread that sees the
// pointer also sees the finished set behind it. The result carries no reference: it lasts as long
// as the set does.
const RuntimeSchema* slotSchema(uint32_t slot) {
    const SchemaSet::Impl* set = served.load(std::memory_order_acquire);
    if (set == nullptr || slot >= set->schemas.size()) return nullptr;
    return set->schemas[slot].get();
}

// The schema is looked up on each call rather than bound once, so these function addresses stay
// the same when another set is served, and answer SDERR_NOTFOUND once none is.
template <uint32_t Slot>
struct Trampolines {
    static SDResult getNameFromId(SDId id, const SDStringRef** name) {
        const RuntimeSchema* schema = slotSchema(Slot);
        // A miss clears *name here; the other callbacks leave their output untouched when the slot
        // has no schema.
        if (schema == nullptr) {
            *name = nullptr;
            return SDERR_NOTFOUND;
        }
        return schema->nameFromId(id, name);
    }
    static SDResult getElementIdFromName(const SDChar* name, SDId* id) {
        const RuntimeSchema* schema = slotSchema(Slot);
        return schema == nullptr ? SDERR_NOTFOUND : schema->elementIdFromName(name, id);
    }
    static SDResult getAttributeIdFromName(SDId element, const SDChar* name, SDId* id) {
        const RuntimeSchema* schema = slotSchema(Slot);
        return schema == nullptr ? SDERR_NOTFOUND : schema->attributeIdFromName(element, name, id);
    }
    static SDResult fromString58(SDId id, const SDChar* text, void* value) {
        const RuntimeSchema* schema = slotSchema(Slot);
        return schema == nullptr ? SDERR_NOTFOUND : schema->fromString58(id, text, value);
    }
    static SDResult fromString59(SDId id, const SDChar* text, void* value) {
        const RuntimeSchema* schema = slotSchema(Slot);
        return schema == nullptr ? SDERR_NOTFOUND : schema->fromString59(id, text, value);
    }
    static SDResult toString58(SDId id, const void* value, SDStringRef* out) {
        const RuntimeSchema* schema = slotSchema(Slot);
        return schema == nullptr ? SDERR_NOTFOUND : schema->toString58(id, value, out);
    }
    static SDResult toString59(SDId id, const void* value, SDStringRef* out) {
        const RuntimeSchema* schema = slotSchema(Slot);
        return schema == nullptr ? SDERR_NOTFOUND : schema->toString59(id, value, out);
    }
};

template <uint32_t... Slots>
constexpr std::array<SlotCallbacks, sizeof...(Slots)> makeSlots(std::integer_sequence<uint32_t, Slots...>) {
    // The order must follow the members of SlotCallbacks. The 58 and 59 converters have the same
    // types, so swapping a pair would still compile and send values to the wrong converter.
    return {{{Trampolines<Slots>::getNameFromId, Trampolines<Slots>::getElementIdFromName,
              Trampolines<Slots>::getAttributeIdFromName, Trampolines<Slots>::fromString58,
              Trampolines<Slots>::fromString59, Trampolines<Slots>::toString58, Trampolines<Slots>::toString59}...}};
}

// Built at compile time with one entry for each possible slot, whether or not the served set fills
// it.
constexpr std::array<SlotCallbacks, kMaxSchemas> kSlots =
    makeSlots(std::make_integer_sequence<uint32_t, kMaxSchemas>());

}  // namespace

const SlotCallbacks& slotCallbacks(uint32_t slot) { return kSlots[slot]; }

// The raw pointer is switched before the old owner is let go. In the other order a callback could
// still load the address of a set just destroyed. The address is also taken before set is moved
// from.
void serveSchemaSet(std::shared_ptr<const SchemaSet> set) {
    std::lock_guard<std::mutex> hold(servedLock);
    served.store(set != nullptr ? &set->impl() : nullptr, std::memory_order_release);
    servedOwner = std::move(set);
}

// Returns a counted copy, so the caller's set survives a later serveSchemaSet.
std::shared_ptr<const SchemaSet> servedSchemaSet() {
    std::lock_guard<std::mutex> hold(servedLock);
    return servedOwner;
}

uint32_t servedSchemaCount() {
    const SchemaSet::Impl* set = served.load(std::memory_order_acquire);
    return set == nullptr ? 0 : static_cast<uint32_t>(set->schemas.size());
}

SDResult servedSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    // This local reference keeps the set alive while fill reads it, even if another thread
    // replaces it meanwhile.
    std::shared_ptr<const SchemaSet> set = servedSchemaSet();
    return set == nullptr ? SDERR_NOTFOUND : set->fill(index, info);
}

SDResult registerSchemaSet(std::shared_ptr<const SchemaSet> set) {
    // Served before registering, so the entry points already answer for this set when the registry
    // receives them.
    serveSchemaSet(std::move(set));
    SDResult result = SDRegisterModule(servedSchemaCount, servedSchemaInfo);
    if (result != SD_OK) {
        // A registry that kept the entry keeps calling the entry points;
        // take it out again before the set goes.
        SDDeRegisterModule(servedSchemaCount, servedSchemaInfo);
        serveSchemaSet(nullptr);
    }
    return result;
}

SDResult deregisterSchemaSet() {
    // Deregistration comes first, while the entry points still have a set to answer from. The set
    // is then dropped whatever the result, which is only passed on.
    SDResult result = SDDeRegisterModule(servedSchemaCount, servedSchemaInfo);
    serveSchemaSet(nullptr);
    return result;
}

}  // namespace tavsd::xsd
