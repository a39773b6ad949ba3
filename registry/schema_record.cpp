/*
 * Creates, counts and frees schema records on the host heap; a null or permanent record passes
 * through retain, release and withdraw untouched.
 */
#include "registry/schema_record.h"

#include <new>

#include "tavsd/tavhost.h"

namespace tavsd::internal {

SchemaRecord* newSchemaRecord(const SDSchemaInfo& info, uint64_t owner) {
    void* block = HostHeapAlloc(sizeof(SchemaRecord));
    if (block == nullptr) return nullptr;
    return new (block) SchemaRecord{false, false, info, 1u, owner};
}

void retainSchemaRecord(SchemaRecord* record) {
    if (record == nullptr || record->permanent) return;
    record->holders.fetch_add(1, std::memory_order_relaxed);
}

void releaseSchemaRecord(SchemaRecord* record) {
    if (record == nullptr || record->permanent) return;
    // fetch_sub returns the count before the subtraction: with two holders the first release reads
    // 2 and leaves, the second reads 1 and frees.
    if (record->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    record->~SchemaRecord();
    HostHeapFree(record);
}

void withdrawSchemaRecord(SchemaRecord* record) {
    if (record == nullptr || record->permanent) return;
    // Set before the hold is given up, because the release may free the record.
    record->withdrawn.store(true, std::memory_order_seq_cst);  // pairs with CallbackScope
    releaseSchemaRecord(record);
}

}  // namespace tavsd::internal
