#include <gtest/gtest.h>

#include "registry/schema_record.h"
#include "schema_builder.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

SDSchemaInfo SampleInfo() { return support::SchemaBuilder(70).uri(u"u"); }

TEST(SchemaRecord, RegistryAndContextsShareItUntilTheLastLetsGo) {
    int64_t inUse = HostHeapBlocksInUse();
    tavsd::SchemaRecord* record = tavsd::newSchemaRecord(SampleInfo(), 9);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner, 9u);
    EXPECT_EQ(record->holders.load(), 1u);
    EXPECT_EQ(tavsd::liveSchema(record)->namespaceNumber, 70);

    tavsd::retainSchemaRecord(record);  // a context entry
    tavsd::retainSchemaRecord(record);  // another
    tavsd::withdrawSchemaRecord(record);
    EXPECT_EQ(tavsd::liveSchema(record), nullptr);  // answers as an empty entry
    EXPECT_EQ(record->info.namespaceNumber, 70);       // and its memory is still there
    tavsd::releaseSchemaRecord(record);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse + 1);
    tavsd::releaseSchemaRecord(record);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(SchemaRecord, RefusedHeapGivesNoRecord) {
    int64_t inUse = HostHeapBlocksInUse();
    HostHeapFailAt(1);
    EXPECT_EQ(tavsd::newSchemaRecord(SampleInfo(), 1), nullptr);
    EXPECT_EQ(HostHeapBlocksInUse(), inUse);
}

TEST(SchemaRecord, PermanentRecordsAreNeverCountedOrFreed) {
    tavsd::SchemaRecord builtin{SampleInfo(), 0u, false, true, 0};
    tavsd::retainSchemaRecord(&builtin);
    tavsd::releaseSchemaRecord(&builtin);
    tavsd::withdrawSchemaRecord(&builtin);
    EXPECT_EQ(builtin.holders.load(), 0u);
    EXPECT_NE(tavsd::liveSchema(&builtin), nullptr);
    EXPECT_EQ(tavsd::liveSchema(nullptr), nullptr);
}

}  // namespace
