// SDRegisterModule and SDDeRegisterModule: what joins and leaves the tables,
// the first capacities and growth, deregistration by owner, and running out
// of memory at every allocation of a registration.
#include <cstring>
#include <functional>
#include <vector>

#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

// A registry from an install directory without providers.
class RegistrationTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        install_ = std::make_unique<InstallDirectory>();
        ASSERT_EQ(SDInit(), SD_OK);
    }
    void TearDown() override {
        SDDeInit();
        install_.reset();
        RegistryTest::TearDown();
    }
    static tavsd::internal::Registry& registry() { return *tavsd::internal::currentRegistry(); }
    static std::vector<tavsd::internal::SchemaRecord*> records() {
        return {registry().schemas, registry().schemas + registry().schemaCount};
    }
    std::unique_ptr<InstallDirectory> install_;
};

TEST_F(RegistryTest, RegistrationWithoutRegistryFindsNothing) {
    LockSpy spy;
    Module first = module(0);
    EXPECT_EQ(SDRegisterModule(first.count, first.info), SDERR_NOTFOUND);
    EXPECT_EQ(SDDeRegisterModule(first.count, first.info), SDERR_NOTFOUND);
    EXPECT_EQ(first.script.countCalls, 0);
    EXPECT_EQ(LockSpy::locks, 2);
    EXPECT_EQ(LockSpy::unlocks, 2);
    EXPECT_TRUE(lockIsFree());
}

TEST_F(RegistrationTest, AppendsAcceptedRecordsInIndexOrder) {
    Module none = module(0), three = module(1), one = module(2);
    scriptComplete(three.script, 3, 1);
    scriptComplete(one.script, 1, 4);

    EXPECT_EQ(SDRegisterModule(none.count, none.info), SD_OK);
    EXPECT_EQ(registry().moduleCount, 1u);
    EXPECT_EQ(registry().schemaBlock, nullptr);
    EXPECT_EQ(SDRegisterModule(three.count, three.info), SD_OK);
    EXPECT_EQ(SDRegisterModule(one.count, one.info), SD_OK);

    EXPECT_EQ(three.script.asked, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{1, 2, 3, 4}));
    ASSERT_EQ(registry().moduleCount, 3u);
    EXPECT_EQ(registry().modules[1].entry.library, nullptr);
    EXPECT_EQ(registry().modules[1].entry.getSchemaInfo, three.info);
    // The registry keeps its own copy of each record.
    three.script.records[0].namespaceNumber = 99;
    EXPECT_EQ(registry().schemas[0]->info.namespaceNumber, 1);
    EXPECT_EQ(std::memcmp(&registry().schemas[3]->info, &one.script.records[0], sizeof(SDSchemaInfo)), 0);
}

TEST_F(RegistrationTest, BrokenRecordIsPassedOverAndTheNextIndexAsked) {
    Module mixed = module(0);
    scriptComplete(mixed.script, 4, 5);
    mixed.script.records[1] = support::SchemaBuilder(6).breaking(support::NumberZero);
    mixed.script.records[3] = support::SchemaBuilder(8).breaking(support::UriWithoutZero);
    mixed.script.count = 5;  // index 4 stays a cleared record
    EXPECT_EQ(SDRegisterModule(mixed.count, mixed.info), SD_OK);
    EXPECT_EQ(mixed.script.asked, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{5, 7}));
}

TEST_F(RegistrationTest, SchemaTableStartsAtSixtyFourAndRecordsKeepTheirAddresses) {
    Module big = module(0), next = module(1);
    scriptComplete(big.script, 64, 1);
    scriptComplete(next.script, 1, 65);
    ASSERT_EQ(SDRegisterModule(big.count, big.info), SD_OK);
    EXPECT_EQ(registry().schemaCapacity, 64u);
    const std::vector<tavsd::internal::SchemaRecord*> before = records();

    ASSERT_EQ(SDRegisterModule(next.count, next.info), SD_OK);
    EXPECT_EQ(registry().schemaCapacity, 128u);
    EXPECT_EQ(registry().schemaCount, 65u);
    const std::vector<tavsd::internal::SchemaRecord*> after = records();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
}

TEST_F(RegistrationTest, ModuleTableStartsAtSixteenAndDoubles) {
    Module empty = module(0);
    for (int entry = 0; entry < 16; ++entry) ASSERT_EQ(SDRegisterModule(empty.count, empty.info), SD_OK);
    EXPECT_EQ(registry().moduleCapacity, 16u);
    ASSERT_EQ(SDRegisterModule(empty.count, empty.info), SD_OK);
    EXPECT_EQ(registry().moduleCapacity, 32u);
    EXPECT_EQ(registry().moduleCount, 17u);
    for (int entry = 0; entry < 17; ++entry) EXPECT_EQ(SDDeRegisterModule(empty.count, empty.info), SD_OK);
    EXPECT_EQ(SDDeRegisterModule(empty.count, empty.info), SDERR_NOTFOUND);
    EXPECT_EQ(registry().moduleCount, 0u);
}

TEST_F(RegistrationTest, DeregistrationRemovesTheFirstEntryWithExactlyItsRecords) {
    Module twice = module(0), other = module(1);
    scriptComplete(twice.script, 2, 8);
    scriptComplete(other.script, 2, 8);  // the same numbers, another module
    ASSERT_EQ(SDRegisterModule(twice.count, twice.info), SD_OK);
    ASSERT_EQ(SDRegisterModule(other.count, other.info), SD_OK);
    ASSERT_EQ(SDRegisterModule(twice.count, twice.info), SD_OK);
    const std::vector<tavsd::internal::SchemaRecord*> all = records();
    ASSERT_EQ(all.size(), 6u);
    for (tavsd::internal::SchemaRecord* record : all)
        tavsd::internal::retainSchemaRecord(record);  // as a context would
    const size_t askedBefore = twice.script.asked.size();

    EXPECT_EQ(SDDeRegisterModule(twice.count, twice.info), SD_OK);
    EXPECT_EQ(twice.script.asked.size(), askedBefore) << "the module is not called";
    EXPECT_EQ(records(), (std::vector<tavsd::internal::SchemaRecord*>{all[2], all[3], all[4], all[5]}));
    EXPECT_TRUE(all[0]->withdrawn && all[1]->withdrawn);
    EXPECT_FALSE(all[2]->withdrawn || all[4]->withdrawn);

    EXPECT_EQ(SDDeRegisterModule(twice.count, twice.info), SD_OK);
    EXPECT_EQ(records(), (std::vector<tavsd::internal::SchemaRecord*>{all[2], all[3]}));
    EXPECT_EQ(SDDeRegisterModule(twice.count, twice.info), SDERR_NOTFOUND);
    EXPECT_EQ(records(), (std::vector<tavsd::internal::SchemaRecord*>{all[2], all[3]}));
    EXPECT_EQ(registry().moduleCount, 1u);
    EXPECT_EQ(registry().modules[0].entry.getSchemaInfo, other.info);

    for (tavsd::internal::SchemaRecord* record : all) tavsd::internal::releaseSchemaRecord(record);
}

// A module may claim at most SD_MAX_MODULE_SCHEMAS schemas; past that it
// does not join at all and none of its records is asked for.
TEST_F(RegistrationTest, ModuleClaimingTooManySchemasIsRefused) {
    Module greedy = module(0);
    for (uint32_t claimed : {SD_MAX_MODULE_SCHEMAS + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        greedy.script.count = claimed;
        EXPECT_EQ(SDRegisterModule(greedy.count, greedy.info), SDERR_TABLEFULL);
        EXPECT_TRUE(greedy.script.asked.empty());
        EXPECT_EQ(registry().moduleCount, 0u);
        EXPECT_EQ(SDDeRegisterModule(greedy.count, greedy.info), SDERR_NOTFOUND);
    }
    Module most = module(1);
    scriptComplete(most.script, SD_MAX_MODULE_SCHEMAS, 1);
    EXPECT_EQ(SDRegisterModule(most.count, most.info), SD_OK);
    EXPECT_EQ(registry().schemaCount, SD_MAX_MODULE_SCHEMAS);
    EXPECT_EQ(SDDeRegisterModule(most.count, most.info), SD_OK);
}

TEST_F(RegistrationTest, FindsTheFirstRecordOfAUriExactly) {
    Module first = module(0), second = module(1);
    scriptComplete(first.script, 2, 11);
    scriptComplete(second.script, 1, 12);
    ASSERT_EQ(SDRegisterModule(first.count, first.info), SD_OK);
    ASSERT_EQ(SDRegisterModule(second.count, second.info), SD_OK);
    EXPECT_EQ(tavsd::internal::findSchemaByUri(&registry(), u"urn:tavsd:test:12"), registry().schemas[1]);
    EXPECT_EQ(tavsd::internal::findSchemaByUri(&registry(), u"urn:tavsd:test:11"), registry().schemas[0]);
    for (const char16_t* missing : {u"URN:tavsd:test:12", u"urn:tavsd:test:1", u"urn:tavsd:test:123", u""}) {
        EXPECT_EQ(tavsd::internal::findSchemaByUri(&registry(), missing), nullptr);
    }
}

// Allocation n of `operation` fails, for n = 1, 2, ... until it succeeds;
// `check` sees each result.
void failEachAllocation(const std::function<SDResult()>& operation, const std::function<void(SDResult)>& check) {
    for (uint64_t failing = 1; failing < 1000; ++failing) {
        SCOPED_TRACE(failing);
        HostHeapFailAt(failing);
        const SDResult result = operation();
        HostHeapFailAt(0);
        check(result);
        if (result == SD_OK) return;
    }
    ADD_FAILURE() << "never succeeded";
}

TEST_F(RegistrationTest, OutOfMemoryAtEveryAllocationLosesNothing) {
    Module present = module(0), joining = module(1);
    scriptComplete(present.script, 3, 1);
    scriptComplete(joining.script, 70, 100);  // grows the table from 64 to 128
    const int64_t blocksBefore = HostHeapBlocksInUse();

    // Into an empty registry, then into one that holds records.
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first registration" : "later registration");
        Module& subject = first ? present : joining;
        const std::vector<tavsd::internal::SchemaRecord*> held = records();
        failEachAllocation([&] { return SDRegisterModule(subject.count, subject.info); },
                           [&](SDResult result) {
                               const std::vector<tavsd::internal::SchemaRecord*> now = records();
                               ASSERT_GE(now.size(), held.size());
                               EXPECT_TRUE(std::equal(held.begin(), held.end(), now.begin()));
                               if (result == SD_OK) return;
                               EXPECT_EQ(result, SDERR_NOMEMORY);
                               // The entry stays with what was appended; removing it undoes all.
                               if (registry().moduleCount > (first ? 0u : 1u)) {
                                   EXPECT_EQ(SDDeRegisterModule(subject.count, subject.info), SD_OK);
                               }
                               EXPECT_EQ(records(), held);
                           });
        EXPECT_EQ(registry().schemaCount, first ? 3u : 73u);
    }
    EXPECT_EQ(SDDeRegisterModule(joining.count, joining.info), SD_OK);
    EXPECT_EQ(SDDeRegisterModule(present.count, present.info), SD_OK);
    EXPECT_EQ(HostHeapBlocksInUse(), blocksBefore + 2) << "only the two tables' blocks remain";
}

}  // namespace
}  // namespace registry_test
