// The registry's two tables: growth, appending modules and their accepted
// schema records, removal of a module with every record it supplied, and the
// rules a provider's record must meet to be accepted.
#pragma once

#include <cstdint>

#include "registry/provider_checks.h"
#include "registry/registry.h"
#include "tavsd/provider.h"

namespace tavsd::internal {

inline constexpr uint32_t kModuleTableFirstCapacity = 16;
inline constexpr uint32_t kLoadSchemaTableFirstCapacity = 16;      // the provider scan
inline constexpr uint32_t kRegisterSchemaTableFirstCapacity = 64;  // SDRegisterModule

// What loadModuleSchemas reports beyond its result: an optional listener
// told of every record the module gives (with the rule it broke), whether
// one of the module's entry points faulted, and whether the module claimed
// more than SD_MAX_MODULE_SCHEMAS schemas (then no record is asked for). A
// fault ends the module's load; the records accepted before it stay in the
// table.
struct SchemaLoad {
    void (*judged)(void* listener, uint32_t index, const SDSchemaInfo& info, SchemaRule rule) = nullptr;
    void* listener = nullptr;
    bool faulted = false;
    bool tooManySchemas = false;
};

// Grows the module table when it is full and appends `entry` as a new slot
// with a fresh serial. SD_OK or SDERR_NOMEMORY; on failure the table is as it
// was.
SDResult appendModule(Registry& registry, const SDModuleEntry& entry);

// Asks the module for its records, each entry point call under a guard of its
// own and marked as an entry point (registry changes from it are refused),
// and appends a copy of every accepted one, owned by module.serial. The
// schema table's first block holds `firstCapacity` records. SDERR_NOMEMORY
// stops at once (later indexes are not asked) and leaves what was appended.
SDResult loadModuleSchemas(Registry& registry, const ModuleSlot& module, uint32_t firstCapacity, SchemaLoad& load);

// Withdraws the records supplied by the module slot at `index`, releases the
// module and closes the gap; the order of what remains is kept.
void removeModule(Registry& registry, uint32_t index);
// The same for the slot with `serial`, if it is still in the table.
void removeModuleBySerial(Registry& registry, uint64_t serial);

// Teardown: withdraws every record in table order and frees the schema table;
// releases every module in table order and frees the module table.
void clearSchemaTable(Registry& registry);
void clearModuleTable(Registry& registry);

// First record of the schema table whose uri equals `uri` exactly (unit by
// unit up to the terminator), or null. Takes no lock: callers hold the
// registry lock.
SchemaRecord* findSchemaByUri(Registry* registry, const SDChar* uri);

}  // namespace tavsd::internal
