// A schema record with a stable address, shared by the registry's schema
// table and by the context entries that refer to it. The registry holds one
// reference while the record is registered; each context entry holds one
// more. A record that leaves the registry is withdrawn, not freed: context
// entries that still refer to it answer as empty entries, and its memory
// lives until the last holder lets go.
#pragma once

#include <atomic>
#include <cstdint>

#include "tavsd/provider.h"

namespace tavsd::internal {

struct SchemaRecord {
    // Before the info, so that a lookup by URI reads the flag from the line
    // of the URI's first units; the counter, which other threads write,
    // after it.
    std::atomic<bool> withdrawn;
    bool permanent;  // built-in records: never counted, never freed
    SDSchemaInfo info;
    std::atomic<uint32_t> holders;
    uint64_t owner;  // serial of the module entry that supplied the record
};

// A copy of `info` on the process heap with one holder (the registry); null
// when the heap refuses.
SchemaRecord* newSchemaRecord(const SDSchemaInfo& info, uint64_t owner);
void retainSchemaRecord(SchemaRecord* record);
// Frees the record when the last holder lets go.
void releaseSchemaRecord(SchemaRecord* record);
// Marks the record withdrawn and gives up the registry's hold.
void withdrawSchemaRecord(SchemaRecord* record);

// The schema behind a context entry, or null for an empty or withdrawn one.
inline const SDSchemaInfo* liveSchema(const SchemaRecord* record) {
    if (record == nullptr || record->withdrawn.load(std::memory_order_acquire)) return nullptr;
    return &record->info;
}

}  // namespace tavsd::internal
