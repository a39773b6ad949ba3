// SDInit and SDDeInit: the registry record in its host cell, created by the
// first counted use, torn down (schema records before the libraries behind
// them) by the use that balances the last one.
#include "registry/init_shutdown.h"

#include <cstdint>
#include <new>

#include "registry/callback_marks.h"
#include "registry/fork_handlers.h"
#include "registry/loader_calls.h"
#include "registry/locking.h"
#include "registry/provider_scan.h"
#include "registry/registry.h"
#include "registry/schema_table.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

namespace tavsd::internal {
namespace {

// The registry of the cell, or a fresh empty one stored in it; null when the
// heap refuses the record.
Registry* fetchOrCreateRegistry() {
    if (Registry* registry = currentRegistry()) return registry;
    void* block = HostHeapAlloc(sizeof(Registry));
    if (block == nullptr) return nullptr;
    auto* registry = new (block) Registry{};
    registry->self = block;
    setCurrentRegistry(registry);
    return registry;
}

// Schema records go before the libraries that supplied their callbacks.
void tearDown(Registry& registry) {
    clearSchemaTable(registry);
    clearModuleTable(registry);
    void* self = registry.self;
    setCurrentRegistry(nullptr);
    HostHeapFree(self);
}

}  // namespace

SDResult initialise() {
    if (insideEntryPoint()) return SDERR_REENTERED;
    // Before the first SDInit there is no registry and no provider library
    // for a fork to wait for.
    installForkHandlers();
    // Every SDInit asks for the lock's handle, before it locks.
    createLockHandle();
    const SDResult initialised = lockedOperation(SD_OK, [](SDResult& result) {
        Registry* registry = fetchOrCreateRegistry();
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
        if (registry->refCount == 0) result = loadAllProviders(*registry);
        if (result == SD_OK) ++registry->refCount;
    });
    // Providers that an earlier, failed load left, or that faulted now. A
    // thread cancelled inside a provider's entry point does not come back
    // here: the unwind gives the lock back, the load drops that provider and
    // counts no use, and the thread settles the release when it ends.
    finishModuleReleases();
    return initialised;
}

SDResult shutDown() {
    if (insideEntryPoint()) return SDERR_REENTERED;
    lockedOperation(SD_OK, [](SDResult&) {
        Registry* registry = currentRegistry();
        if (registry == nullptr || registry->refCount == 0) return;
        if (--registry->refCount == 0) tearDown(*registry);
    });
    // Outside the lock: a callback that is still running may take it.
    finishModuleReleases();
    // Every SDDeInit gives up one handle, after it unlocks.
    destroyLockHandle();
    return SD_OK;
}

}  // namespace tavsd::internal
