// Creation and destruction of contexts, and the namespace index of a URI.
#include "context/contexts.h"

#include <atomic>

#include "context/builtin_namespaces.h"
#include "context/context.h"
#include "context/namespace_table.h"
#include "registry/locking.h"
#include "registry/registry.h"
#include "registry/schema_table.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

namespace tavsd::internal {
namespace {

// A new context holds 65 entries; this room takes them and the first
// appends of SDGetNamespaceId without a growth.
constexpr uint32_t kFirstTableCapacity = 128;

// Fills entries 0 to 64 of a new context: for each number the first
// registry record of that number in table order, else the built-in one,
// else nothing. One pass over the registry's table. Runs under the lock.
void fillWellKnownEntries(SDContext* context, const Registry* registry) {
    const SchemaRecord* chosen[kWellKnownEntries] = {};
    for (uint32_t i = 0; i < registry->schemaCount; ++i) {
        const SchemaRecord* record = registry->schemas[i];
        const uint16_t number = record->info.namespaceNumber;
        if (number != 0 && number < kWellKnownEntries && chosen[number] == nullptr && liveSchema(record) != nullptr) {
            chosen[number] = record;
        }
    }
    for (uint16_t number = 1; number < kWellKnownEntries; ++number) {
        if (chosen[number] == nullptr) chosen[number] = findBuiltinNamespace(number);
    }
    // The room was reserved, so none of these appends can fail.
    for (const SchemaRecord* record : chosen) appendNamespace(context, record, nullptr);
}

}  // namespace

SDResult createContext(SDContext** out) {
    // Lives outside the guard: a context that a fault interrupted is released
    // after the unlock.
    SDContext* pending = nullptr;
    const SDResult result = lockedOperation(SD_OK, [&](SDResult& status) {
        Registry* registry = currentRegistry();
        if (registry == nullptr || registry->refCount == 0) {
            status = SDERR_NOTINITIALISED;
            return;
        }
        auto* context = static_cast<SDContext*>(HostHeapAlloc(sizeof(SDContext)));
        if (context == nullptr) {
            status = SDERR_NOMEMORY;
            return;
        }
        *context = SDContext{nullptr, nullptr, 0, 0, context, nullptr, 0};
        pending = context;
        // A fault from here on leaves this code: only a complete context
        // reaches the caller with SD_OK.
        status = SDERR_NOTINITIALISED;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (!growNamespaceTable(context, kFirstTableCapacity)) {
            status = SDERR_NOMEMORY;
            return;
        }
        fillWellKnownEntries(context, registry);
        *out = context;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        status = SD_OK;
        pending = nullptr;
    });
    if (pending != nullptr) destroyContext(pending);
    return result;
}

SDResult lookUpNamespaceId(SDContext* context, const SDChar* uri, uint16_t* index) {
    const uint32_t held = findNamespaceEntry(context, uri);
    if (held != 0) {
        if (index != nullptr) *index = static_cast<uint16_t>(held);
        return SD_OK;
    }
    // The registry is searched, and the found record taken hold of, under the
    // registry lock, so that no registration, deregistration or teardown on
    // another thread moves or frees it meanwhile.
    return lockedOperation(SDERR_NOTFOUND, [&](SDResult& status) {
        Registry* registry = currentRegistry();
        if (registry == nullptr) return;
        const SchemaRecord* record = findSchemaByUri(registry, uri);
        if (record == nullptr) return;
        status = appendNamespace(context, record, index);
    });
}

SDResult discardContext(SDContext* context) {
    if (context != nullptr) destroyContext(context);
    return SD_OK;
}

}  // namespace tavsd::internal
