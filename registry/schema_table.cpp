// The registry's module and schema tables, in this order: growth of either
// table, the rules a provider's record must meet (one row per rule, checked
// in order), asking a module for its records, then appending, removing and
// clearing modules with their records, and the lookup of a schema by URI.
#include "registry/schema_table.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "registry/callback_marks.h"
#include "registry/exception_guard.h"
#include "registry/reentry.h"
#include "registry/schema_record.h"
#include "tavsd/tavhost.h"

namespace tavsd {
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

// A length field must count the characters before the first zero of its
// array, and the array must hold a zero: the string queries copy by it.
template <size_t N>
bool lengthAgrees(const SDChar (&text)[N], uint16_t length) {
    const size_t units = std::u16string_view(text, N).find(u'\0');
    return units != std::u16string_view::npos && units == length;
}

struct RuleCheck {
    SchemaRule rule;
    bool (*holds)(const SDSchemaInfo&);
    const char* text;
};

constexpr RuleCheck kRuleChecks[] = {
    {SchemaRule::NoNamespaceNumber, [](const SDSchemaInfo& s) { return s.namespaceNumber != 0; },
     "namespaceNumber is 0"},
    {SchemaRule::NoUri, [](const SDSchemaInfo& s) { return s.uriLength != 0; }, "uriLength is 0"},
    {SchemaRule::UriLengthWrong, [](const SDSchemaInfo& s) { return lengthAgrees(s.uri, s.uriLength); },
     "uriLength is not the length of uri"},
    {SchemaRule::DtdLengthWrong, [](const SDSchemaInfo& s) { return lengthAgrees(s.dtd, s.dtdLength); },
     "dtdLength is not the length of dtd"},
    {SchemaRule::PrefixLengthWrong,
     [](const SDSchemaInfo& s) { return lengthAgrees(s.prefix, s.prefixLength); },
     "prefixLength is not the length of prefix"},
    {SchemaRule::NoNodeFactory,
     [](const SDSchemaInfo& s) { return s.nodeFactory[0] != nullptr && s.nodeFactory[1] != nullptr; },
     "a nodeFactory word is null"},
    {SchemaRule::NoGetNameFromId, [](const SDSchemaInfo& s) { return s.getNameFromId != nullptr; },
     "getNameFromId is null"},
    {SchemaRule::NoGetElementIdFromName,
     [](const SDSchemaInfo& s) { return s.getElementIdFromName != nullptr; }, "getElementIdFromName is null"},
    {SchemaRule::NoGetAttributeIdFromName,
     [](const SDSchemaInfo& s) { return s.getAttributeIdFromName != nullptr; },
     "getAttributeIdFromName is null"},
    {SchemaRule::NoAttributeFromString58,
     [](const SDSchemaInfo& s) { return s.attributeFromString58 != nullptr; }, "attributeFromString58 is null"},
    {SchemaRule::NoAttributeFromString59,
     [](const SDSchemaInfo& s) { return s.attributeFromString59 != nullptr; }, "attributeFromString59 is null"},
    {SchemaRule::NoAttributeToString58,
     [](const SDSchemaInfo& s) { return s.attributeToString58 != nullptr; }, "attributeToString58 is null"},
    {SchemaRule::NoAttributeToString59,
     [](const SDSchemaInfo& s) { return s.attributeToString59 != nullptr; }, "attributeToString59 is null"},
};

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

SchemaRule judgeSchema(const SDSchemaInfo& info) {
    for (const RuleCheck& check : kRuleChecks) {
        if (!check.holds(info)) return check.rule;
    }
    return SchemaRule::Accepted;
}

const char* schemaRuleText(SchemaRule rule) {
    for (const RuleCheck& check : kRuleChecks) {
        if (check.rule == rule) return check.text;
    }
    return "accepted";
}

SDResult appendModule(Registry& registry, const SDModuleEntry& entry) {
    if (growTable(registry.moduleBlock, registry.modules, registry.moduleCapacity, registry.moduleCount,
                    kModuleTableFirstCapacity) != SD_OK) {
        return SDERR_NOMEMORY;
    }
    registry.modules[registry.moduleCount] = ModuleSlot{entry, ++lastModuleSerial};
    ++registry.moduleCount;
    return SD_OK;
}

SDResult loadModuleSchemas(Registry& registry, const ModuleSlot& module, uint32_t firstCapacity,
                             SchemaLoad& load) {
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

}  // namespace tavsd
