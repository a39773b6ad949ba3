// SDInit and SDDeInit: the registry record in its host cell, created by the
// first counted use, torn down (schema records before the libraries behind
// them) by the use that balances the last one.
#include "registry/init_shutdown.h"

#include <cstdint>
#include <new>

#include "registry/callback_marks.h"
#include "registry/loader_calls.h"
#include "registry/locking.h"
#include "registry/provider_scan.h"
#include "registry/registry.h"
#include "registry/schema_table.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

namespace tavsd {
namespace {

// The registry of the cell, or a fresh empty one stored in it; null when the
// heap refuses the record.
SDRegistry* SDFetchOrCreateRegistry() {
    if (SDRegistry* registry = SDCurrentRegistry()) return registry;
    void* block = HostHeapAlloc(sizeof(SDRegistry));
    if (block == nullptr) return nullptr;
    auto* registry = new (block) SDRegistry{};
    registry->self = block;
    SDSetCurrentRegistry(registry);
    return registry;
}

// Schema records go before the libraries that supplied their callbacks.
void SDTearDown(SDRegistry& registry) {
    SDClearSchemaTable(registry);
    SDClearModuleTable(registry);
    void* self = registry.self;
    SDSetCurrentRegistry(nullptr);
    HostHeapFree(self);
}

}  // namespace

SDResult SDInitialise() {
    if (SDInsideEntryPoint()) return SDERR_REENTERED;
    // Every SDInit asks for the lock's handle, before it locks.
    SDCreateLockHandle();
    const SDResult initialised = SDLockedOperation(SD_OK, [](SDResult& result) {
        SDRegistry* registry = SDFetchOrCreateRegistry();
        if (registry == nullptr) {
            result = SDERR_NOMEMORY;
            return;
        }
        // The count is 16 bits wide: a call that cannot be counted fails.
        if (registry->refCount == UINT16_MAX) {
            result = SDERR_TABLEFULL;
            return;
        }
        result = SD_OK;
        if (registry->refCount == 0) result = SDLoadAllProviders(*registry);
        if (result == SD_OK) ++registry->refCount;
    });
    // Providers that an earlier, failed load left, or that faulted now.
    SDFinishModuleReleases();
    return initialised;
}

SDResult SDShutDown() {
    if (SDInsideEntryPoint()) return SDERR_REENTERED;
    SDLockedOperation(SD_OK, [](SDResult&) {
        SDRegistry* registry = SDCurrentRegistry();
        if (registry == nullptr || registry->refCount == 0) return;
        if (--registry->refCount == 0) SDTearDown(*registry);
    });
    // Outside the lock: a callback that is still running may take it.
    SDFinishModuleReleases();
    // Every SDDeInit gives up one handle, after it unlocks.
    SDDestroyLockHandle();
    return SD_OK;
}

}  // namespace tavsd
