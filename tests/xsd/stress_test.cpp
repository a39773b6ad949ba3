// The served schemas' callbacks on many threads at once, as clients call
// them: lookups, pattern and facet checks, each thread with its own match
// block. Also run under ThreadSanitizer in CI (label stress).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "schema_files.h"
#include "tavsd/tavsd.h"

namespace {

// Eight threads share one registered schema set, but each creates and destroys a context of its
// own. Registration comes before the first thread starts and deregistration after the last one is
// joined, so the callbacks never run while the set is going away.
TEST(XsdStress, CallbacksOnManyThreads) {
    xsdtest::SchemaFolder folder;
    ASSERT_EQ(SDInit(), SD_OK);
    std::shared_ptr<const tavsd::xsd::SchemaSet> set = tavsd::xsd::SchemaSet::load({XSD_FIXTURES "/facets.xsd"});
    ASSERT_EQ(tavsd::xsd::registerSchemaSet(set), SD_OK);
    // The threads add to this one count, hence the atomic; it is compared once, after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, t] {
            SDContext* context = nullptr;
            if (SDCreate(&context) != SD_OK) {
                ++wrong;
                return;
            }
            uint16_t ns = 0;
            SDId item = 0;
            SDId sku = 0;
            SDId percent = 0;
            if (SDGetNamespaceId(context, u"urn:tavsd:test:facets", &ns) != SD_OK ||
                SDGetElementIdFromName(context, ns, u"item", &item) != SD_OK ||
                SDGetAttributeIdFromName(context, ns, item, u"sku", &sku) != SD_OK ||
                SDGetAttributeIdFromName(context, ns, item, u"percent", &percent) != SD_OK) {
                ++wrong;
            }
            SDChar text[16];
            int32_t number = 0;
            for (int i = 0; i < 2000; ++i) {
                // Threads with neighbouring numbers take opposite cases in the same round: at i =
                // 0 thread 0 sends the valid text and thread 1 the invalid one.
                bool good = (i + t) % 2 == 0;
                // Compared with good, a valid text refused and an invalid one accepted both count
                // as wrong.
                if ((SDAttributeFromString(context, sku, good ? u"ABC-1234" : u"abc-1234", text) == SD_OK) != good)
                    ++wrong;
                if ((SDAttributeFromString(context, percent, good ? u"50" : u"500", &number) == SD_OK) != good) ++wrong;
            }
            SDDestroy(context);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(tavsd::xsd::deregisterSchemaSet(), SD_OK);
    SDDeInit();
}

}  // namespace
