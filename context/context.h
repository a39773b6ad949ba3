// A client's context: its namespace table, which turns the namespace index
// of an SDId into a schema, and an index of that table by namespace URI.
//
// Entry i refers to a schema record (a registry record, on which the entry
// holds a reference, or a permanent built-in record) or is null. Entry 0 is
// always empty; entries 1 to 64 are fixed at creation by namespace number;
// later entries are appended by SDGetNamespaceId. A record that leaves the
// registry stays in the table but answers as an empty entry.
//
// One context is used by one thread at a time; nothing here takes a lock.
#pragma once

#include <cstdint>

#include "registry/schema_record.h"
#include "tavsd/provider.h"

namespace tavsd::internal {

// Highest count a table reaches: indexes 0 to 4094 are handed out.
inline constexpr uint32_t kMaxNamespaceEntries = 4095;
// Entries 0 to 64 are chosen by namespace number at creation.
inline constexpr uint32_t kWellKnownEntries = 65;

// One slot of the URI index: the hash and length of the entry's URI and the
// entry's index; index 0 (always an empty entry) marks a free slot. A probe
// rejects a slot on these alone, without reading the entry's record.
struct UriSlot {
    uint32_t hash;
    uint16_t length;  // units before the terminator
    uint16_t index;
};
static_assert(kMaxNamespaceEntries <= UINT16_MAX + 1u, "an entry index fits a slot");
// URI slots per entry of room: the index is filled to one quarter at most.
inline constexpr uint32_t kUriSlotsPerEntry = 4;

}  // namespace tavsd::internal

// The table block holds `capacity` entries followed by 4 * `capacity` URI
// slots, so the index grows with the table and a failed growth leaves both
// as they were.
struct SDContext {
    void* tableBlock;
    const tavsd::internal::SchemaRecord** entries;
    uint32_t capacity;
    uint32_t count;
    void* ownBlock;
    tavsd::internal::UriSlot* uriSlots;
    uint32_t uriSlotMask;  // slot count - 1; the slot count is a power of two
};

namespace tavsd::internal {

// The schema that index `index` names in the context: null for an index at
// or beyond the count, an empty entry or a withdrawn record.
inline const SDSchemaInfo* contextSchema(const SDContext* context, uint32_t index) {
    if (index >= context->count) return nullptr;
    return liveSchema(context->entries[index]);
}

// The record behind index `index`, for a call into its callbacks (through
// callSchema, which holds its module's code for the call): null where
// contextSchema gives null.
inline const SchemaRecord* contextRecord(const SDContext* context, uint32_t index) {
    if (index >= context->count) return nullptr;
    const SchemaRecord* record = context->entries[index];
    return liveSchema(record) != nullptr ? record : nullptr;
}

}  // namespace tavsd::internal
