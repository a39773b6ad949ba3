// The process-wide registry: its record (kept in host cell 24), the module
// table and the schema table.
#pragma once

#include <cstdint>

#include "registry/schema_record.h"
#include "tavsd/provider.h"

namespace tavsd::internal {

// One module table slot: the shared module entry and the serial that ties the
// schema records it supplied to it.
struct ModuleSlot {
    SDModuleEntry entry;
    uint64_t serial;
};

struct Registry {
    uint16_t refCount;
    void* moduleBlock;
    ModuleSlot* modules;
    uint32_t moduleCapacity;
    uint32_t moduleCount;
    void* schemaBlock;
    SchemaRecord** schemas;  // table order; each record has a stable address
    uint32_t schemaCapacity;
    uint32_t schemaCount;
    void* self;
};

// The registry pointer of host cell 24, read afresh on every call; null when
// no registry exists.
Registry* currentRegistry();
// Stores `registry` (or null) in host cell 24. Callers hold the registry lock.
void setCurrentRegistry(Registry* registry);

}  // namespace tavsd::internal
