#include "registry/schema_record.h"

#include <new>

#include "tavsd/tavhost.h"

namespace tavsd {

SDSchemaRecord* SDNewSchemaRecord(const SDSchemaInfo& info, uint64_t owner) {
    void* block = HostHeapAlloc(sizeof(SDSchemaRecord));
    if (block == nullptr) return nullptr;
    return new (block) SDSchemaRecord{info, 1u, false, false, owner};
}

void SDRetainSchemaRecord(SDSchemaRecord* record) {
    if (record == nullptr || record->permanent) return;
    record->holders.fetch_add(1, std::memory_order_relaxed);
}

void SDReleaseSchemaRecord(SDSchemaRecord* record) {
    if (record == nullptr || record->permanent) return;
    if (record->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    record->~SDSchemaRecord();
    HostHeapFree(record);
}

void SDWithdrawSchemaRecord(SDSchemaRecord* record) {
    if (record == nullptr || record->permanent) return;
    record->withdrawn.store(true, std::memory_order_seq_cst);  // pairs with SDCallbackScope
    SDReleaseSchemaRecord(record);
}

}  // namespace tavsd
