#include "registry/registry.h"

#include <atomic>

#include "tavsd/tavhost.h"

namespace tavsd::internal {
namespace {

// The host's cell 24. Its address is fetched afresh on every call; the
// pointer in it is read and written atomically, so that a reader outside the
// lock sees either no registry or a complete one.
std::atomic_ref<void*> registryCell() {
    void* address = nullptr;
    UTGetGlobalData(HOST_CELL_REGISTRY, &address);
    return std::atomic_ref<void*>(*static_cast<void**>(address));
}

}  // namespace

Registry* currentRegistry() { return static_cast<Registry*>(registryCell().load(std::memory_order_acquire)); }

void setCurrentRegistry(Registry* registry) { registryCell().store(registry, std::memory_order_release); }

}  // namespace tavsd::internal
