// Many threads register, deregister, create, query and destroy at once. Run
// under ThreadSanitizer in CI; bounded in iterations.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "schema_fixture.h"

namespace contexttest {
namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 600;

std::u16string uriOf(const char16_t* stem, int thread) {
    return stem + std::u16string(1, static_cast<char16_t>(u'a' + thread));
}

// One iteration of thread `t`: its own module is registered only between
// its own SDInit and SDDeInit, so the registry exists throughout; the other
// threads' modules come and go at any moment.
void iterate(int t, std::atomic<int>& failures) {
    auto check = [&](bool condition) {
        if (!condition) failures.fetch_add(1);
    };
    check(SDInit() == SD_OK);
    const uint16_t number = static_cast<uint16_t>(10 + t);
    check(registerModule(t, {makeSchema(number, uriOf(u"urn:own-", t)), makeSchema(200, uriOf(u"urn:far-", t))}) ==
          SD_OK);
    SDContext* context = nullptr;
    check(SDCreate(&context) == SD_OK);
    if (context == nullptr) return;

    check(uriAt(context, number) == uriOf(u"urn:own-", t));
    const int far = namespaceIdOf(context, uriOf(u"urn:far-", t));
    check(far >= 65);
    const int other = namespaceIdOf(context, uriOf(u"urn:far-", (t + 1) % kThreads));
    check(other >= 65 || other == -SDERR_NOTFOUND);

    callbackResult = SD_OK;
    int value = 0;
    check(SDAttributeFromString(context, 58u << 26 | static_cast<SDId>(far) << 14 | 1, u"v", &value) == SD_OK);
    uint32_t count = 0;
    check(SDGetElementCount(context, static_cast<uint16_t>(far), &count) == SD_OK && count == 12);
    if (other > 0) {
        // Withdrawn or not at any moment: either answer is right.
        const SDResult result = SDGetElementCount(context, static_cast<uint16_t>(other), &count);
        check(result == SD_OK || result == SDERR_NOTFOUND);
        SDChar buffer[64];
        uint32_t capacity = 64;
        const SDResult uri = SDGetNamespaceUri(context, static_cast<uint16_t>(other), buffer, &capacity);
        check(uri == SD_OK || uri == SDERR_NOTFOUND);
    }

    check(deregisterModule(t) == SD_OK);
    check(uriAt(context, number) == u"error 25");
    check(namespaceIdOf(context, uriOf(u"urn:far-", t)) == -SDERR_NOTFOUND);
    check(SDDestroy(context) == SD_OK);
    check(SDDeInit() == SD_OK);
}

using ContextStress = support::ProcessStateTest;

TEST_F(ContextStress, RegistrationsAndContextsOnManyThreads) {
    useEmptyInstallDir();
    const int64_t blocks = HostHeapBlocksInUse();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kIterations; ++i) iterate(t, failures);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(HostHeapBlocksInUse(), blocks);
    SDContext* context = nullptr;
    EXPECT_EQ(SDCreate(&context), SDERR_NOTINITIALISED);
}

}  // namespace
}  // namespace contexttest
