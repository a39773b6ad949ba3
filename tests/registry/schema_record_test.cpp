/*
 * Tests the counted lifetime of a schema record through its creation, sharing, withdrawal and
 * release. The host heap's count of blocks in use, taken before a record is created, shows whether
 * its memory is still held or has been given back.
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
    tavsd::internal::SchemaRecord* record = tavsd::internal::newSchemaRecord(SampleInfo(), 9);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner, 9u);
    EXPECT_EQ(record->holders.load(), 1u);
    EXPECT_EQ(tavsd::internal::liveSchema(record)->namespaceNumber, 70);

    tavsd::internal::retainSchemaRecord(record);  // a context entry
    tavsd::internal::retainSchemaRecord(record);  // another
    // Withdrawing gives up the creator's hold: 1 from creation plus 2 retained makes 3, which
    // leaves 2 for the two releases below.
    tavsd::internal::withdrawSchemaRecord(record);
    EXPECT_EQ(tavsd::internal::liveSchema(record), nullptr);  // answers as an empty entry
    EXPECT_EQ(record->info.namespaceNumber, 70);              // and its memory is still there
    tavsd::internal::releaseSchemaRecord(record);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse + 1);
    tavsd::internal::releaseSchemaRecord(record);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(SchemaRecord, RefusedHeapGivesNoRecord) {
    int64_t inUse = HostHeapBlocksInUse();
    HostHeapFailAt(1);
    EXPECT_EQ(tavsd::internal::newSchemaRecord(SampleInfo(), 1), nullptr);
    // A refused creation must leave no block behind, besides returning null.
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(SchemaRecord, PermanentRecordsAreNeverCountedOrFreed) {
    // This record is on the stack with no holders, so a release that freed it would hand the heap
    // memory it never gave out.
    tavsd::internal::SchemaRecord builtin{false, true, SampleInfo(), 0u, 0};
    tavsd::internal::retainSchemaRecord(&builtin);
    tavsd::internal::releaseSchemaRecord(&builtin);
    tavsd::internal::withdrawSchemaRecord(&builtin);
    EXPECT_EQ(builtin.holders.load(), 0u);
    EXPECT_NE(tavsd::internal::liveSchema(&builtin), nullptr);
    EXPECT_EQ(tavsd::internal::liveSchema(nullptr), nullptr);
}

}  // namespace
