/*
 * Follows a schema record through its holder count: creation gives one holder, retains add more,
 * and the heap block goes only when the last one lets go. The count of heap blocks in use, read
 * before and after, shows whether memory was kept or given back.
 */
#include <gtest/gtest.h>

#include "registry/schema_record.h"
#include "schema_builder.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

SDSchemaInfo SampleInfo() { return support::SchemaBuilder(70).uri(u"u"); }

TEST(SchemaRecord, RegistryAndContextsShareItUntilTheLastLetsGo) {
    int64_t inUse = HostHeapBlocksInUse();
    tavsd::SDSchemaRecord* record = tavsd::SDNewSchemaRecord(SampleInfo(), 9);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner, 9u);
    EXPECT_EQ(record->holders.load(), 1u);
    EXPECT_EQ(tavsd::SDLiveSchema(record)->namespaceNumber, 70);

    tavsd::SDRetainSchemaRecord(record);  // a context entry
    tavsd::SDRetainSchemaRecord(record);  // another
    // Withdrawing gives up the creator's share: 1 + 2 retains - 1 leaves two holders, so the first
    // release below keeps the block and the second frees it.
    tavsd::SDWithdrawSchemaRecord(record);
    EXPECT_EQ(tavsd::SDLiveSchema(record), nullptr);  // answers as an empty entry
    EXPECT_EQ(record->info.namespaceNumber, 70);       // and its memory is still there
    tavsd::SDReleaseSchemaRecord(record);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse + 1);
    tavsd::SDReleaseSchemaRecord(record);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(SchemaRecord, RefusedHeapGivesNoRecord) {
    int64_t inUse = HostHeapBlocksInUse();
    // Makes the allocation inside SDNewSchemaRecord fail; the unchanged block count shows that
    // nothing is left behind.
    HostHeapFailAt(1);
    EXPECT_EQ(tavsd::SDNewSchemaRecord(SampleInfo(), 1), nullptr);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(SchemaRecord, PermanentRecordsAreNeverCountedOrFreed) {
    // This record is on the stack, so a release that freed it would hand the heap memory it never
    // gave out. Its count starts at 0 and must stay there.
    tavsd::SDSchemaRecord builtin{SampleInfo(), 0u, false, true, 0};
    tavsd::SDRetainSchemaRecord(&builtin);
    tavsd::SDReleaseSchemaRecord(&builtin);
    tavsd::SDWithdrawSchemaRecord(&builtin);
    EXPECT_EQ(builtin.holders.load(), 0u);
    EXPECT_NE(tavsd::SDLiveSchema(&builtin), nullptr);
    EXPECT_EQ(tavsd::SDLiveSchema(nullptr), nullptr);
}

}  // namespace
