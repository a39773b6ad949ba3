// The namespace table of a context and its index by URI.
//
// The URI index is an open-addressing hash (linear probing, load at most one
// half) of entry indexes. Slots are never removed, so the entries of one URI
// lie along its probe sequence in the order they were appended: the first
// live match met is the first in table order. Withdrawn entries stay in the
// slots until the next growth and are skipped by the search.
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

namespace tavsd {
namespace {

// Room of a record's uri array: a URI that runs to this many units without a
// terminator cannot equal any record's.
constexpr uint32_t SDUriRoom = sizeof(SDSchemaInfo::uri) / sizeof(SDChar);

__extension__ using SDWideProduct = unsigned __int128;

// Both halves of the full product, folded: every input bit reaches every
// output bit in one multiply.
inline uint64_t SDFoldedProduct(uint64_t left, uint64_t right) {
    const SDWideProduct product = static_cast<SDWideProduct>(left) * right;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t SDLoad64(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline uint64_t SDLoad32(const unsigned char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

constexpr uint64_t SDHashSeed = 0x9E3779B97F4A7C15u;
constexpr uint64_t SDHashMixA = 0xA0761D6478BD642Fu;
constexpr uint64_t SDHashMixB = 0xE7037ED1A0B428DBu;

}  // namespace

// Hash of the first `length` units, sixteen bytes per multiply. The last
// block is read overlapping the one before it rather than past the end, so
// nothing beyond the text is read.
uint32_t SDHashUri(const SDChar* units, uint32_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(units);
    const uint64_t size = 2 * uint64_t{length};
    uint64_t state = SDHashSeed ^ size;
    uint64_t low = 0;
    uint64_t high = 0;
    if (size > 16) {
        uint64_t left = size;
        for (; left > 16; bytes += 16, left -= 16) {
            state = SDFoldedProduct(SDLoad64(bytes) ^ SDHashMixA, SDLoad64(bytes + 8) ^ state);
        }
        low = SDLoad64(bytes + left - 16);
        high = SDLoad64(bytes + left - 8);
    } else if (size >= 8) {
        low = SDLoad64(bytes);
        high = SDLoad64(bytes + size - 8);
    } else if (size >= 4) {
        low = SDLoad32(bytes);
        high = SDLoad32(bytes + size - 4);
    } else if (size == 2) {
        low = units[0];
    }
    state = SDFoldedProduct(low ^ SDHashMixA, high ^ state);
    return static_cast<uint32_t>(SDFoldedProduct(state ^ SDHashMixB, size ^ SDHashMixA));
}

namespace {

void SDIndexEntry(SDUriSlot* slots, uint32_t mask, const SDSchemaRecord* record, uint32_t index) {
    // An accepted record holds a zero within its array, so the length is
    // below the room and fits the slot.
    const uint32_t length = SDBoundedLength(record->info.uri, SDUriRoom);
    const uint32_t hash = SDHashUri(record->info.uri, length);
    uint32_t position = hash & mask;
    while (slots[position].index != 0) position = (position + 1) & mask;
    slots[position] = SDUriSlot{hash, static_cast<uint16_t>(length), static_cast<uint16_t>(index)};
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
    const uint32_t length = SDBoundedLength(uri, SDUriRoom);
    if (length == SDUriRoom) return 0;
    const uint32_t hash = SDHashUri(uri, length);
    const uint32_t mask = context->uriSlotMask;
    for (uint32_t position = hash & mask;; position = (position + 1) & mask) {
        const SDUriSlot& slot = context->uriSlots[position];
        if (slot.index == 0) return 0;
        if (slot.hash != hash || slot.length != length) continue;
        // Equal lengths: both texts end at `length`, so comparing the units
        // before it is the whole comparison.
        const SDSchemaInfo* schema = SDLiveSchema(context->entries[slot.index]);
        if (schema != nullptr && std::memcmp(schema->uri, uri, length * sizeof(SDChar)) == 0) return slot.index;
    }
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
