// Out-of-memory sweep of every exported operation that allocates: the
// operation runs with heap request 1, 2, 3, ... failing until it runs with
// no failure reached. After each failed run the result code is checked, the
// registry and an existing context are intact and usable, nothing
// registered before is lost, the lock is free, and once the run is undone
// the heap holds exactly the blocks it held before (LeakSanitizer checks the
// rest at exit in the sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/context.h"
#include "process_state.h"
#include "registry/registry.h"
#include "schema_builder.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace {

using support::isLoaded;
using support::lockIsFree;
using support::schemaNumbers;

const std::string providerDir = OOM_PROVIDER_DIR;

// ---- In-process modules ---------------------------------------------------------

SDResult FromString(SDId, const SDChar*, void*) { return SD_OK; }
SDResult ToString(SDId, const void*, SDStringRef*) { return SD_OK; }

// "urn:oom:<module>:<index>"
std::u16string ModuleUri(int module, uint32_t index) {
    const std::string text = "urn:oom:" + std::to_string(module) + ":" + std::to_string(index);
    return std::u16string(text.begin(), text.end());
}

// Module K has N schemas numbered from First.
template <int K, uint32_t N, uint16_t First>
struct Module {
    static uint32_t Count() { return N; }
    static SDResult Info(uint32_t index, SDSchemaInfo* info) {
        *info = support::SchemaBuilder(static_cast<uint16_t>(First + index))
                    .uri(ModuleUri(K, index))
                    .dtd(u"")
                    .prefix(u"")
                    .nodeInfo(nullptr)
                    .fromString58(FromString)
                    .fromString59(FromString)
                    .toString58(ToString)
                    .toString59(ToString)
                    .elementCount(0);
        return SD_OK;
    }
};

// Registers the module K with a single schema, for K from 0 to Last.
template <int K, int Last>
void RegisterSmallModules() {
    ASSERT_EQ(SDRegisterModule(Module<K, 1, 400 + K>::Count, Module<K, 1, 400 + K>::Info), SD_OK);
    if constexpr (K < Last) RegisterSmallModules<K + 1, Last>();
}

// ---- Observations -------------------------------------------------------------------

// The numbers the providers of the install folder give, in load order.
std::vector<uint16_t> LoadedNumbers() {
    std::vector<uint16_t> numbers = {10, 11, 12};
    for (uint16_t n = 100; n < 120; ++n) numbers.push_back(n);
    return numbers;
}

std::u16string UriAt(SDContext* context, uint16_t index) {
    SDChar buffer[260];
    uint32_t capacity = 260;
    if (SDGetNamespaceUri(context, index, buffer, &capacity) != SD_OK) return u"<none>";
    return std::u16string(buffer, capacity);
}

// A context made before the swept operation answers as it did.
void ExpectContextUsable(SDContext* context) {
    EXPECT_EQ(UriAt(context, 10), u"urn:tavsd:alpha:0");
    EXPECT_EQ(UriAt(context, 2), u"http://www.w3.org/XML/1998/namespace");
    uint16_t index = 0;
    EXPECT_EQ(SDGetNamespaceId(context, u"urn:tavsd:beta:19", &index), SD_OK);
    EXPECT_GE(index, 65);
}

// Runs `operation` with heap request n failing, n = 1, 2, ..., handing each
// failed run's result to `afterFailure`, until a run reaches no failure;
// returns that run's result and how many requests it made.
struct SweepEnd {
    SDResult result;
    uint64_t requests;
};
template <class Operation, class AfterFailure>
SweepEnd Sweep(Operation operation, AfterFailure afterFailure) {
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE("request " + std::to_string(n) + " fails");
        const uint64_t before = HostHeapAllocationCount();
        HostHeapFailAt(n);
        const SDResult result = operation();
        HostHeapFailAt(0);
        const uint64_t requests = HostHeapAllocationCount() - before;
        if (requests < n) return {result, requests};
        afterFailure(result);
        if (::testing::Test::HasFatalFailure() || n > 100000) return {result, requests};
    }
}

class OomSweep : public support::ProviderFolderTest {
protected:
    OomSweep() : ProviderFolderTest(providerDir, {"libsdalpha.so", "libsdbeta.so"}) {}

    // A successful first SDInit: every provider loaded once, in order.
    void ExpectFullyLoaded() {
        ASSERT_NE(tavsd::internal::currentRegistry(), nullptr);
        EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
        EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, 2u);
        EXPECT_EQ(schemaNumbers(), LoadedNumbers());
    }
};

// The first SDInit allocates the registry record, both tables (the schema
// table grows at the 17th record) and every schema record. A failure leaves
// no registry or one loaded but not counted; the next SDInit loads afresh,
// with no record of the failed attempt left over, and the last SDDeInit
// gives everything back.
TEST_F(OomSweep, FirstInit) {
    const SweepEnd end = Sweep(SDInit, [&](SDResult result) {
        EXPECT_EQ(result, SDERR_NOMEMORY);
        const tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
        if (registry != nullptr) {
            EXPECT_EQ(registry->refCount, 0);
        }
        SDContext* context = reinterpret_cast<SDContext*>(0x1);
        EXPECT_EQ(SDCreate(&context), SDERR_NOTINITIALISED);
        EXPECT_EQ(context, reinterpret_cast<SDContext*>(0x1));
        EXPECT_TRUE(lockIsFree());

        ASSERT_EQ(SDInit(), SD_OK);
        ExpectFullyLoaded();
        EXPECT_EQ(SDDeInit(), SD_OK);
        EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
        EXPECT_EQ(HostHeapBlocksInUse(), blocksAtStart());
        EXPECT_FALSE(isLoaded(providerDir + "/libsdalpha.so"));
    });
    EXPECT_EQ(end.result, SD_OK);
    EXPECT_GT(end.requests, 20u);
    ExpectFullyLoaded();
    // Later SDInit calls only count.
    const SweepEnd again = Sweep(SDInit, [](SDResult) { ADD_FAILURE() << "a counted SDInit allocated"; });
    EXPECT_EQ(again.result, SD_OK);
    EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 2);
    SDDeInit();
    EXPECT_EQ(SDDeInit(), SD_OK);
}

// SDRegisterModule of a module with 70 schemas into a registry that holds
// 16 modules (so the module table grows) and the loaded records (so the
// schema table grows twice). A failure answers SDERR_NOMEMORY and loses
// nothing: every earlier record keeps its place and its address, and an
// existing context still answers. Deregistering the pair then restores the
// registry exactly.
TEST_F(OomSweep, RegisterModule) {
    ASSERT_EQ(SDInit(), SD_OK);
    RegisterSmallModules<0, 13>();
    const tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
    ASSERT_EQ(registry->moduleCount, 16u);
    SDContext* context = nullptr;
    ASSERT_EQ(SDCreate(&context), SD_OK);
    const std::vector<uint16_t> before = schemaNumbers();
    const std::vector<tavsd::internal::SchemaRecord*> addresses(registry->schemas,
                                                                registry->schemas + registry->schemaCount);
    const int64_t blocks = HostHeapBlocksInUse();

    using Big = Module<100, 70, 200>;
    const auto unchanged = [&] {
        EXPECT_EQ(registry->moduleCount, 16u);
        EXPECT_EQ(schemaNumbers(), before);
        EXPECT_TRUE(std::equal(addresses.begin(), addresses.end(), registry->schemas));
        EXPECT_EQ(HostHeapBlocksInUse(), blocks);
    };
    const SweepEnd end =
        Sweep([] { return SDRegisterModule(Big::Count, Big::Info); },
              [&](SDResult result) {
                  EXPECT_EQ(result, SDERR_NOMEMORY);
                  ASSERT_GE(registry->schemaCount, before.size());
                  EXPECT_TRUE(std::equal(addresses.begin(), addresses.end(), registry->schemas));
                  ExpectContextUsable(context);
                  EXPECT_TRUE(lockIsFree());
                  // The module's entry stays whatever became of its schemas, unless
                  // the entry itself could not be appended.
                  const bool appended = registry->moduleCount == 17;
                  EXPECT_EQ(SDDeRegisterModule(Big::Count, Big::Info), appended ? SD_OK : SDERR_NOTFOUND);
                  unchanged();
              });
    EXPECT_EQ(end.result, SD_OK);
    EXPECT_GE(end.requests, 70u);
    EXPECT_EQ(registry->schemaCount, before.size() + 70);
    ExpectContextUsable(context);
    EXPECT_EQ(SDDeRegisterModule(Big::Count, Big::Info), SD_OK);
    unchanged();
    SDDestroy(context);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

// SDCreate allocates the context record and its table. A failure answers
// SDERR_NOMEMORY, leaves the caller's pointer alone and holds nothing.
TEST_F(OomSweep, Create) {
    ASSERT_EQ(SDInit(), SD_OK);
    const int64_t blocks = HostHeapBlocksInUse();
    SDContext* context = nullptr;
    const SweepEnd end = Sweep(
        [&] {
            context = reinterpret_cast<SDContext*>(0x1);
            return SDCreate(&context);
        },
        [&](SDResult result) {
            EXPECT_EQ(result, SDERR_NOMEMORY);
            EXPECT_EQ(context, reinterpret_cast<SDContext*>(0x1));
            EXPECT_EQ(HostHeapBlocksInUse(), blocks);
            EXPECT_TRUE(lockIsFree());
        });
    ASSERT_EQ(end.result, SD_OK);
    EXPECT_GT(end.requests, 0u);
    EXPECT_EQ(context->count, 65u);
    ExpectContextUsable(context);
    SDDestroy(context);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

// SDGetNamespaceId appends registered schemas; the append that finds the
// table full grows it. A failure answers SDERR_NOMEMORY, stores no index,
// and the table keeps every entry it had.
TEST_F(OomSweep, GetNamespaceIdGrowth) {
    ASSERT_EQ(SDInit(), SD_OK);
    using Many = Module<200, 300, 1000>;
    ASSERT_EQ(SDRegisterModule(Many::Count, Many::Info), SD_OK);
    SDContext* context = nullptr;
    ASSERT_EQ(SDCreate(&context), SD_OK);
    // The check of a usable context appends a URI of its own: once, here.
    ExpectContextUsable(context);
    // Fill the table to its capacity with the appends that need no growth.
    uint32_t next = 0;
    while (context->count < context->capacity) {
        uint16_t index = 0;
        ASSERT_EQ(SDGetNamespaceId(context, ModuleUri(200, next++).c_str(), &index), SD_OK);
    }
    const uint32_t count = context->count;
    const std::u16string last = UriAt(context, static_cast<uint16_t>(count - 1));
    const int64_t blocks = HostHeapBlocksInUse();
    const std::u16string uri = ModuleUri(200, next);

    uint16_t index = 0xFFFF;
    const SweepEnd end = Sweep([&] { return SDGetNamespaceId(context, uri.c_str(), &index); },
                               [&](SDResult result) {
                                   EXPECT_EQ(result, SDERR_NOMEMORY);
                                   EXPECT_EQ(index, 0xFFFF);
                                   EXPECT_EQ(context->count, count);
                                   EXPECT_EQ(UriAt(context, static_cast<uint16_t>(count - 1)), last);
                                   EXPECT_EQ(HostHeapBlocksInUse(), blocks);
                                   ExpectContextUsable(context);
                               });
    EXPECT_EQ(end.result, SD_OK);
    EXPECT_GT(end.requests, 0u);
    EXPECT_EQ(index, count);
    EXPECT_EQ(UriAt(context, index), uri);
    EXPECT_EQ(UriAt(context, static_cast<uint16_t>(count - 1)), last);
    SDDestroy(context);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

// The last SDDeInit gives back everything, whatever the heap refuses while
// it runs; a context made before it stays safe to query and destroy.
TEST_F(OomSweep, LastDeInit) {
    using Small = Module<300, 5, 500>;
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE("request " + std::to_string(n) + " fails");
        SDContext* context = nullptr;
        ASSERT_EQ(SDInit(), SD_OK);
        ASSERT_EQ(SDRegisterModule(Small::Count, Small::Info), SD_OK);
        ASSERT_EQ(SDCreate(&context), SD_OK);
        const uint64_t before = HostHeapAllocationCount();
        HostHeapFailAt(n);
        EXPECT_EQ(SDDeInit(), SD_OK);
        HostHeapFailAt(0);
        const bool reached = HostHeapAllocationCount() - before >= n;
        EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
        EXPECT_FALSE(isLoaded(providerDir + "/libsdbeta.so"));
        EXPECT_EQ(UriAt(context, 2), u"http://www.w3.org/XML/1998/namespace");
        EXPECT_EQ(UriAt(context, 10), u"<none>");
        SDDestroy(context);
        EXPECT_EQ(HostHeapBlocksInUse(), blocksAtStart());
        if (!reached || HasFailure()) break;
    }
}

}  // namespace
