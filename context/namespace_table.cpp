// The namespace table of a context and its index by URI.
//
// The URI index is an open-addressing hash (linear probing, load at most one
// quarter) of entry indexes. At that load a lookup of a held URI reads 1.17
// slots on average (1.5 at one half), so the probe loop nearly always leaves
// at the same point, which a full table of 4095 entries feels most. Slots are
// never removed, so the entries of one URI lie along its probe sequence in
// the order they were appended: the first live match met is the first in
// table order. Withdrawn entries stay in the slots until the next growth and
// are skipped by the search.
//
// A slot keeps the URI's hash and length beside the index, so that a probe
// rejects a slot without touching the entry or its record; only a slot whose
// hash and length both agree costs a comparison of the texts.
#include "context/namespace_table.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "datatypes/aligned_blocks.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {
namespace {

// Room of a record's uri array: a URI that runs to this many units without a
// terminator cannot equal any record's.
constexpr uint32_t kUriRoom = sizeof(SDSchemaInfo::uri) / sizeof(SDChar);

__extension__ using WideProduct = unsigned __int128;

// Both halves of the full product, folded: every input bit reaches every
// output bit in one multiply.
inline uint64_t foldedProduct(uint64_t left, uint64_t right) {
    const WideProduct product = static_cast<WideProduct>(left) * right;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t load64(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline uint64_t load32(const unsigned char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

constexpr uint64_t kHashSeed = 0x9E3779B97F4A7C15u;
constexpr uint64_t kHashMixA = 0xA0761D6478BD642Fu;
constexpr uint64_t kHashMixB = 0xE7037ED1A0B428DBu;

}  // namespace

// Hash of the first `length` units, sixteen bytes per multiply. The last
// block is read overlapping the one before it rather than past the end, so
// nothing beyond the text is read.
uint32_t hashUri(const SDChar* units, uint32_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(units);
    const uint64_t size = 2 * uint64_t{length};
    uint64_t state = kHashSeed ^ size;
    uint64_t low = 0;
    uint64_t high = 0;
    if (size > 16) {
        uint64_t left = size;
        for (; left > 16; bytes += 16, left -= 16) {
            state = foldedProduct(load64(bytes) ^ kHashMixA, load64(bytes + 8) ^ state);
        }
        low = load64(bytes + left - 16);
        high = load64(bytes + left - 8);
    } else if (size >= 8) {
        low = load64(bytes);
        high = load64(bytes + size - 8);
    } else if (size >= 4) {
        low = load32(bytes);
        high = load32(bytes + size - 4);
    } else if (size == 2) {
        low = units[0];
    }
    state = foldedProduct(low ^ kHashMixA, high ^ state);
    return static_cast<uint32_t>(foldedProduct(state ^ kHashMixB, size ^ kHashMixA));
}

namespace {

void indexEntry(UriSlot* slots, uint32_t mask, const SchemaRecord* record, uint32_t index) {
    // An accepted record holds a zero within its array, so the length is
    // below the room and fits the slot.
    const uint32_t length = boundedLength(record->info.uri, kUriRoom);
    const uint32_t hash = hashUri(record->info.uri, length);
    uint32_t position = hash & mask;
    while (slots[position].index != 0) position = (position + 1) & mask;
    slots[position] = UriSlot{hash, static_cast<uint16_t>(length), static_cast<uint16_t>(index)};
}

}  // namespace

bool growNamespaceTable(SDContext* context, uint32_t capacity) {
    const uint32_t slotCount = kUriSlotsPerEntry * capacity;
    void* block = HostHeapAlloc(capacity * sizeof(const SchemaRecord*) + slotCount * sizeof(UriSlot));
    if (block == nullptr) return false;

    auto* entries = static_cast<const SchemaRecord**>(block);
    auto* slots = reinterpret_cast<UriSlot*>(entries + capacity);
    if (context->count != 0) {
        std::memcpy(entries, context->entries, context->count * sizeof(const SchemaRecord*));
    }
    std::memset(slots, 0, slotCount * sizeof(UriSlot));
    const uint32_t mask = slotCount - 1;
    for (uint32_t i = 0; i < context->count; ++i) {
        if (liveSchema(entries[i]) != nullptr) indexEntry(slots, mask, entries[i], i);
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

SDResult appendNamespace(SDContext* context, const SchemaRecord* record, uint16_t* index) {
    if (context->count >= kMaxNamespaceEntries) return SDERR_TABLEFULL;
    if (context->count == context->capacity) {
        const uint32_t capacity = context->capacity == 0 ? 16 : 2 * context->capacity;
        if (!growNamespaceTable(context, capacity)) return SDERR_NOMEMORY;
    }
    // The reference is taken before the entry is counted, so that a fault in
    // between can only leak a hold, never release one that was not taken.
    if (record != nullptr && !record->permanent) {
        retainSchemaRecord(const_cast<SchemaRecord*>(record));
    }
    const uint32_t position = context->count;
    context->entries[position] = record;
    context->count = position + 1;
    if (liveSchema(record) != nullptr) {
        indexEntry(context->uriSlots, context->uriSlotMask, record, position);
    }
    if (index != nullptr) *index = static_cast<uint16_t>(position);
    return SD_OK;
}

uint32_t findNamespaceEntry(const SDContext* context, const SDChar* uri) {
    if (context->uriSlots == nullptr) return 0;
    const uint32_t length = boundedLength(uri, kUriRoom);
    if (length == kUriRoom) return 0;
    const uint32_t hash = hashUri(uri, length);
    const uint32_t mask = context->uriSlotMask;
    for (uint32_t position = hash & mask;; position = (position + 1) & mask) {
        const UriSlot& slot = context->uriSlots[position];
        if (slot.index == 0) return 0;
        if (slot.hash != hash || slot.length != length) continue;
        // Equal lengths: both texts end at `length`, so comparing the units
        // before it is the whole comparison.
        const SDSchemaInfo* schema = liveSchema(context->entries[slot.index]);
        if (schema != nullptr && std::memcmp(schema->uri, uri, length * sizeof(SDChar)) == 0) return slot.index;
    }
}

void destroyContext(SDContext* context) {
    for (uint32_t i = 0; i < context->count; ++i) {
        const SchemaRecord* record = context->entries[i];
        if (record != nullptr && !record->permanent) {
            releaseSchemaRecord(const_cast<SchemaRecord*>(record));
        }
    }
    if (context->tableBlock != nullptr) HostHeapFree(context->tableBlock);
    HostHeapFree(context->ownBlock);
}

}  // namespace tavsd::internal
