// The namespace table of a context and its index by URI.
//
// The URI index is an open-addressing hash (linear probing, load at most one
// half) of entry indexes. Slots are never removed, so the entries of one URI
// lie along its probe sequence in the order they were appended: the first
// live match met is the first in table order. Withdrawn entries stay in the
// slots until the next growth and are skipped by the search.
#include <cstring>

#include "context/context.h"
#include "tavsd/tavhost.h"

namespace tavsd {
namespace {

// FNV-1a over the 16-bit units before the terminator.
uint32_t SDHashUri(const SDChar* uri) {
    uint32_t hash = 2166136261u;
    for (; *uri != 0; ++uri) {
        hash = (hash ^ static_cast<uint32_t>(*uri)) * 16777619u;
    }
    return hash;
}

// Unit by unit up to and including the terminator: no case folding, no
// normalisation.
bool SDSameUri(const SDChar* left, const SDChar* right) {
    for (;; ++left, ++right) {
        if (*left != *right) return false;
        if (*left == 0) return true;
    }
}

void SDIndexEntry(SDUriSlot* slots, uint32_t mask, const SDSchemaRecord* record, uint32_t index) {
    const uint32_t hash = SDHashUri(record->info.uri);
    uint32_t position = hash & mask;
    while (slots[position].index != 0) position = (position + 1) & mask;
    slots[position] = SDUriSlot{hash, index};
}

}  // namespace

bool SDGrowNamespaceTable(SDContext* context, uint32_t capacity) {
    const uint32_t slotCount = 2 * capacity;
    void* block = HostHeapAlloc(capacity * sizeof(const SDSchemaRecord*) + slotCount * sizeof(SDUriSlot));
    if (block == nullptr) return false;

    auto* entries = static_cast<const SDSchemaRecord**>(block);
    auto* slots = reinterpret_cast<SDUriSlot*>(entries + capacity);
    if (context->count != 0) {
        std::memcpy(entries, context->entries, context->count * sizeof(const SDSchemaRecord*));
    }
    std::memset(slots, 0, slotCount * sizeof(SDUriSlot));
    const uint32_t mask = slotCount - 1;
    for (uint32_t i = 0; i < context->count; ++i) {
        if (SDLiveSchema(entries[i]) != nullptr) SDIndexEntry(slots, mask, entries[i], i);
    }

    void* oldBlock = context->tableBlock;
    context->tableBlock = block;
    context->entries = entries;
    context->capacity = capacity;
    context->uriSlots = slots;
    context->uriSlotMask = mask;
    if (oldBlock != nullptr) HostHeapFree(oldBlock);
    return true;
}

SDResult SDAppendNamespace(SDContext* context, const SDSchemaRecord* record, uint16_t* index) {
    if (context->count >= SDMaxNamespaceEntries) return SDERR_TABLEFULL;
    if (context->count == context->capacity) {
        const uint32_t capacity = context->capacity == 0 ? 16 : 2 * context->capacity;
        if (!SDGrowNamespaceTable(context, capacity)) return SDERR_NOMEMORY;
    }
    // The reference is taken before the entry is counted, so that a fault in
    // between can only leak a hold, never release one that was not taken.
    if (record != nullptr && !record->permanent) {
        SDRetainSchemaRecord(const_cast<SDSchemaRecord*>(record));
    }
    const uint32_t position = context->count;
    context->entries[position] = record;
    context->count = position + 1;
    if (SDLiveSchema(record) != nullptr) {
        SDIndexEntry(context->uriSlots, context->uriSlotMask, record, position);
    }
    if (index != nullptr) *index = static_cast<uint16_t>(position);
    return SD_OK;
}

uint32_t SDFindNamespaceEntry(const SDContext* context, const SDChar* uri) {
    if (context->uriSlots == nullptr) return 0;
    const uint32_t hash = SDHashUri(uri);
    const uint32_t mask = context->uriSlotMask;
    for (uint32_t position = hash & mask; context->uriSlots[position].index != 0; position = (position + 1) & mask) {
        const SDUriSlot& slot = context->uriSlots[position];
        if (slot.hash != hash) continue;
        const SDSchemaInfo* schema = SDLiveSchema(context->entries[slot.index]);
        if (schema != nullptr && SDSameUri(schema->uri, uri)) return slot.index;
    }
    return 0;
}

void SDDestroyContext(SDContext* context) {
    for (uint32_t i = 0; i < context->count; ++i) {
        const SDSchemaRecord* record = context->entries[i];
        if (record != nullptr && !record->permanent) {
            SDReleaseSchemaRecord(const_cast<SDSchemaRecord*>(record));
        }
    }
    if (context->tableBlock != nullptr) HostHeapFree(context->tableBlock);
    HostHeapFree(context->ownBlock);
}

}  // namespace tavsd
