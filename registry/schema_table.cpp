// The registry's module and schema tables, in this order: growth of either
// table, asking a module for its records (judged by the rules of
// provider_checks.cpp), then appending, removing and clearing modules with
// their records, and the lookup of a schema by URI.
#include "registry/schema_table.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "registry/callback_marks.h"
#include "registry/exception_guard.h"
#include "registry/reentry.h"
#include "registry/schema_record.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {
namespace {

// Serials are never reused in the process, also across registries: a mark
// left by a callback of a module long gone never matches a newer module.
// Changed only with the registry lock held.
uint64_t lastModuleSerial = 0;

// Makes room for one more slot. The first block holds `firstCapacity` slots
// and each growth doubles it. A growth that fails leaves the table exactly as
// it was, so nothing registered is lost.
template <class Slot>
SDResult growTable(void*& block, Slot*& slots, uint32_t& capacity, uint32_t count, uint32_t firstCapacity) {
    if (count < capacity) return SD_OK;
    if (capacity == 0) {
        void* fresh = HostHeapAlloc(size_t{firstCapacity} * sizeof(Slot));
        if (fresh == nullptr) return SDERR_NOMEMORY;
        block = fresh;
        capacity = firstCapacity;
    } else {
        if (capacity > UINT32_MAX / 2) return SDERR_NOMEMORY;
        void* moved = HostHeapReAlloc(block, size_t{capacity} * 2 * sizeof(Slot));
        if (moved == nullptr) return SDERR_NOMEMORY;
        block = moved;
        capacity *= 2;
    }
    slots = static_cast<Slot*>(block);
    return SD_OK;
}

// Withdraws every record that the module with `serial` supplied and closes
// the gaps, keeping the order of the others.
void removeModuleSchemas(Registry& registry, uint64_t serial) {
    uint32_t kept = 0;
    for (uint32_t index = 0; index < registry.schemaCount; ++index) {
        SchemaRecord* record = registry.schemas[index];
        if (record->owner == serial) {
            withdrawSchemaRecord(record);
        } else {
            registry.schemas[kept++] = record;
        }
    }
    registry.schemaCount = kept;
}

// Runs one of a provider's entry points under a guard of its own. The scope
// lies outside the guard, so a caught fault still ends it.
template <class Call>
bool callEntryPoint(Call& call) {
    EntryPointScope inside;
    return runUnderGuard(call);
}

}  // namespace

SDResult appendModule(Registry& registry, const SDModuleEntry& entry) {
    if (growTable(registry.moduleBlock, registry.modules, registry.moduleCapacity, registry.moduleCount,
                  kModuleTableFirstCapacity) != SD_OK) {
        return SDERR_NOMEMORY;
    }
    registry.modules[registry.moduleCount] = ModuleSlot{entry, ++lastModuleSerial};
    ++registry.moduleCount;
    return SD_OK;
}

SDResult loadModuleSchemas(Registry& registry, const ModuleSlot& module, uint32_t firstCapacity, SchemaLoad& load) {
    load.faulted = false;
    load.tooManySchemas = false;
    uint32_t count = 0;
    auto askCount = [&] { count = module.entry.getSchemaCount(); };
    if (!callEntryPoint(askCount)) {
        load.faulted = true;
        return SD_OK;
    }
    if (count > SD_MAX_MODULE_SCHEMAS) {
        load.tooManySchemas = true;
        return SD_OK;
    }
    for (uint32_t index = 0; index < count; ++index) {
        // The provider fills a cleared temporary; only an accepted record is copied.
        SDSchemaInfo info;
        std::memset(&info, 0, sizeof info);
        auto askInfo = [&] { module.entry.getSchemaInfo(index, &info); };
        if (!callEntryPoint(askInfo)) {
            load.faulted = true;
            return SD_OK;
        }
        const SchemaRule rule = judgeSchema(info);
        if (load.judged != nullptr) load.judged(load.listener, index, info, rule);
        if (rule != SchemaRule::Accepted) continue;

        if (growTable(registry.schemaBlock, registry.schemas, registry.schemaCapacity, registry.schemaCount,
                      firstCapacity) != SD_OK) {
            return SDERR_NOMEMORY;
        }
        SchemaRecord* record = newSchemaRecord(info, module.serial);
        if (record == nullptr) return SDERR_NOMEMORY;
        registry.schemas[registry.schemaCount++] = record;
    }
    return SD_OK;
}

void removeModule(Registry& registry, uint32_t index) {
    ModuleSlot& slot = registry.modules[index];
    // The records go before the library that supplied their callbacks.
    removeModuleSchemas(registry, slot.serial);
    queueModuleRelease(slot.entry, slot.serial);
    slot.entry = SDModuleEntry{};
    std::memmove(&registry.modules[index], &registry.modules[index + 1],
                 (registry.moduleCount - index - 1) * sizeof(ModuleSlot));
    --registry.moduleCount;
}

void removeModuleBySerial(Registry& registry, uint64_t serial) {
    for (uint32_t index = 0; index < registry.moduleCount; ++index) {
        if (registry.modules[index].serial == serial) {
            removeModule(registry, index);
            return;
        }
    }
}

void clearSchemaTable(Registry& registry) {
    if (registry.schemaBlock == nullptr) return;
    for (uint32_t index = 0; index < registry.schemaCount; ++index) {
        withdrawSchemaRecord(registry.schemas[index]);
    }
    HostHeapFree(registry.schemaBlock);
    registry.schemaBlock = nullptr;
    registry.schemas = nullptr;
    registry.schemaCount = 0;
    registry.schemaCapacity = 0;
}

void clearModuleTable(Registry& registry) {
    if (registry.moduleBlock == nullptr) return;
    for (uint32_t index = 0; index < registry.moduleCount; ++index) {
        ModuleSlot& slot = registry.modules[index];
        queueModuleRelease(slot.entry, slot.serial);
        slot.entry = SDModuleEntry{};
    }
    HostHeapFree(registry.moduleBlock);
    registry.moduleBlock = nullptr;
    registry.modules = nullptr;
    registry.moduleCount = 0;
    registry.moduleCapacity = 0;
}

SchemaRecord* findSchemaByUri(Registry* registry, const SDChar* uri) {
    const std::u16string_view wanted(uri);
    for (uint32_t index = 0; index < registry->schemaCount; ++index) {
        SchemaRecord* record = registry->schemas[index];
        // uriLength counts the units before the first zero: accepted records are checked for it.
        if (std::u16string_view(record->info.uri, record->info.uriLength) == wanted) return record;
    }
    return nullptr;
}

}  // namespace tavsd::internal
