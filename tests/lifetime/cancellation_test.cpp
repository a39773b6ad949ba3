// pthread_cancel of a thread inside a provider's entry point or callback:
// the forced unwind gives the registry lock back and clears the thread's
// marks, and the registry is left as after a fault in the same place. A
// cancelled first SDInit counts no use, removes the provider it was asking
// (its library released once the thread has ended) and the next SDInit loads
// every provider again. Each case runs in a child with a time limit: the
// fault was a lock held for ever.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

using namespace std::chrono_literals;
using lifetime_test::runInChild;

constexpr uint16_t HookSchemaNumber = 90;
constexpr uint16_t ModuleSchemaNumber = 96;

using tavsd::internal::currentRegistry;

// Set by the sleeping code: the test's own, or the provider's (through
// ProviderSleepInCountOnThisThread).
std::atomic<bool> entered{false};
int enteredInProvider = 0;

[[noreturn]] void sleepUntilCancelled() {
    entered = true;
    for (;;) {
        timespec pause{0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void waitUntilEntered() {
    while (!entered && !__atomic_load_n(&enteredInProvider, __ATOMIC_ACQUIRE)) std::this_thread::sleep_for(1ms);
}

// Cancels `thread` once it sleeps inside the library, and joins it; true
// when it ended by the cancellation.
bool cancelWhenInside(pthread_t thread) {
    waitUntilEntered();
    pthread_cancel(thread);
    void* result = nullptr;
    pthread_join(thread, &result);
    return result == PTHREAD_CANCELED;
}

// ---- The first SDInit, cancelled inside the scan ---------------------------------------

std::string providerPath;

// Asks the provider to sleep in SDGetSchemaCount on this thread, then makes
// the first SDInit. The provider is opened here too, and closed again by the
// unwind.
void* firstInitThatSleeps(void*) {
    void* handle = dlopen(providerPath.c_str(), RTLD_NOW);
    if (handle == nullptr) return nullptr;
    struct Close {
        void* handle;
        ~Close() { dlclose(handle); }
    } close{handle};
    auto ask = reinterpret_cast<void (*)(int*)>(dlsym(handle, "ProviderSleepInCountOnThisThread"));
    ask(&enteredInProvider);
    SDInit();
    return nullptr;
}

int cancelledFirstInit() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, firstInitThatSleeps, nullptr) != 0) return 10;
    if (!cancelWhenInside(thread)) return 11;
    // The provider it was asking went with the thread, as after a fault.
    if (isLoaded(providerPath)) return 2;
    // The lock is free, no use was counted, and the next SDInit loads again.
    if (SDInit() != SD_OK) return 3;
    if (!isLoaded(providerPath) || schemaNumbers() != std::vector<uint16_t>{HookSchemaNumber}) return 4;
    if (currentRegistry() == nullptr || currentRegistry()->refCount != 1) return 5;
    SDDeInit();
    return currentRegistry() == nullptr && !isLoaded(providerPath) ? 0 : 6;
}

// ---- SDRegisterModule, cancelled in the module's entry point ---------------------------

uint32_t sleepingCount() { sleepUntilCancelled(); }
SDResult moduleInfo(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(ModuleSchemaNumber);
    return SD_OK;
}

int cancelledRegistration() {
    if (SDInit() != SD_OK) return 10;
    pthread_t thread;
    auto body = [](void*) -> void* {
        SDRegisterModule(sleepingCount, moduleInfo);
        return nullptr;
    };
    if (pthread_create(&thread, nullptr, body, nullptr) != 0) return 11;
    if (!cancelWhenInside(thread)) return 12;
    // As after a fault in the count: the module stays, with no records.
    SDContext* context = nullptr;
    if (SDCreate(&context) != SD_OK) return 2;
    SDDestroy(context);
    if (SDDeRegisterModule(sleepingCount, moduleInfo) != SD_OK) return 3;
    SDDeInit();
    return 0;
}

// ---- A code-58 callback, cancelled while it runs ------------------------------------

SDResult sleepingParse(SDId, const SDChar*, void*) { sleepUntilCancelled(); }
SDResult parsingInfo(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(ModuleSchemaNumber).fromString58(sleepingParse);
    return SD_OK;
}
uint32_t oneSchema() { return 1; }

SDContext* parseContext = nullptr;
uint16_t parseIndex = 0;

int cancelledCallback() {
    if (SDInit() != SD_OK || SDRegisterModule(oneSchema, parsingInfo) != SD_OK) return 10;
    if (SDCreate(&parseContext) != SD_OK) return 11;
    const std::u16string uri = support::testUri(ModuleSchemaNumber);
    if (SDGetNamespaceId(parseContext, uri.c_str(), &parseIndex) != SD_OK) return 12;
    pthread_t thread;
    auto body = [](void*) -> void* {
        uint32_t value = 0;
        SDAttributeFromString(parseContext, SDId{58} << 26 | SDId{parseIndex} << 14 | 1u, u"x", &value);
        return nullptr;
    };
    if (pthread_create(&thread, nullptr, body, nullptr) != 0) return 13;
    if (!cancelWhenInside(thread)) return 14;
    // The unwind cleared the thread's mark: the deregistration does not wait.
    if (SDDeRegisterModule(oneSchema, parsingInfo) != SD_OK) return 2;
    SDDestroy(parseContext);
    SDDeInit();
    return 0;
}

class CancellationTest : public RegistryTest {
protected:
    void SetUp() override {
        if (lifetime_test::kUnderThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer cannot follow the cancellation";
        RegistryTest::SetUp();
    }
};

TEST_F(CancellationTest, ACancelledFirstInitLeavesTheRegistryAsAFaultWould) {
    InstallDirectory install;
    providerPath = install.addProvider("lifetime_hook", "libsd_hook.so");
    const auto end = runInChild(cancelledFirstInit);
    EXPECT_TRUE(end.clean()) << end.describe();
}

TEST_F(CancellationTest, ACancelledRegistrationGivesTheLockBack) {
    InstallDirectory install;
    const auto end = runInChild(cancelledRegistration);
    EXPECT_TRUE(end.clean()) << end.describe();
}

TEST_F(CancellationTest, ACancelledCallbackLeavesNoMark) {
    InstallDirectory install;
    const auto end = runInChild(cancelledCallback);
    EXPECT_TRUE(end.clean()) << end.describe();
}

}  // namespace
}  // namespace registry_test
