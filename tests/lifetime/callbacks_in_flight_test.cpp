// A module's code is not released while one of its callbacks runs on another
// thread: the last SDDeInit and SDDeRegisterModule return only once such a
// callback has returned, and a callback may end its own module without
// waiting for itself. Each case is deterministic: the callback announces
// that it runs, and the releasing call starts only then.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t HookSchemaNumber = 90;  // the number lifetime_provider gives
constexpr uint16_t ModuleSchemaNumber = 91;

SDId code58Id(uint16_t index) { return SDId{58} << 26 | SDId{index} << 14 | 1u; }

// What a callback tells the test: that it runs, and that it is about to
// return into its module's code.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    void (*whileInside)(Gate&) = nullptr;
    SDResult insideResult = -1;
};

void slowCallback(void* argument) {
    auto& gate = *static_cast<Gate*>(argument);
    gate.entered = true;
    std::this_thread::sleep_for(150ms);
    if (gate.whileInside != nullptr) gate.whileInside(gate);
    gate.left = true;
}

void waitUntilEntered(const Gate& gate) {
    while (!gate.entered) std::this_thread::sleep_for(1ms);
}

// Points the hook of the loaded lifetime_hook provider at `gate`.
void setProviderHook(const std::string& path, void (*hook)(void*), Gate* gate) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the provider is not loaded";
    auto set = reinterpret_cast<void (*)(void (*)(void*), void*)>(dlsym(handle, "ProviderSetHook"));
    ASSERT_NE(set, nullptr);
    set(hook, gate);
    dlclose(handle);
}

uint16_t indexOf(SDContext* context, uint16_t number) {
    const std::u16string uri = support::testUri(number);
    uint16_t index = 0;
    EXPECT_EQ(SDGetNamespaceId(context, uri.c_str(), &index), SD_OK);
    return index;
}

// An in-process module with one schema whose code-58 parser runs slowCallback
// on `moduleGate`.
Gate* moduleGate = nullptr;
SDResult moduleParse(SDId, const SDChar*, void*) {
    slowCallback(moduleGate);
    return SD_OK;
}
uint32_t moduleCount() { return 1; }
SDResult moduleInfo(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(ModuleSchemaNumber).fromString58(moduleParse);
    return SD_OK;
}

class CallbacksInFlightTest : public RegistryTest {
protected:
    // SDInit, the in-process module whose record `info` gives registered,
    // and a context that reaches its schema.
    void startModule(SDGetSchemaInfoFn info) {
        ASSERT_EQ(SDInit(), SD_OK);
        ASSERT_EQ(SDRegisterModule(moduleCount, info), SD_OK);
        openContext(ModuleSchemaNumber);
    }
    // SDInit over `install` with the lifetime_hook provider in it, and a
    // context that reaches its schema; gives the provider's path.
    void startHookProvider(InstallDirectory& install, std::string& path) {
        path = install.addProvider("lifetime_hook", "libsd_hook.so");
        ASSERT_EQ(SDInit(), SD_OK);
        openContext(HookSchemaNumber);
    }
    // A thread that converts "x" through the schema's code-58 parser, the
    // value starting as `start`, and stores the result in `result`.
    template <class Value>
    std::thread convertOnAnotherThread(Value start, SDResult& result) {
        return std::thread([this, start, &result] {
            Value value = start;
            result = SDAttributeFromString(context_, code58Id(index_), u"x", &value);
        });
    }
    void openContext(uint16_t number) {
        ASSERT_EQ(SDCreate(&context_), SD_OK);
        index_ = indexOf(context_, number);
    }
    SDContext* context_ = nullptr;
    uint16_t index_ = 0;
};

TEST_F(CallbacksInFlightTest, LastDeInitWaitsForARunningCallbackBeforeUnloading) {
    InstallDirectory install;
    std::string path;
    ASSERT_NO_FATAL_FAILURE(startHookProvider(install, path));
    Gate gate;
    setProviderHook(path, slowCallback, &gate);

    SDResult converted = -1;
    std::thread caller = convertOnAnotherThread(uint32_t{0}, converted);
    waitUntilEntered(gate);
    EXPECT_EQ(SDDeInit(), SD_OK);
    EXPECT_TRUE(gate.left) << "the provider was released under its running callback";
    EXPECT_FALSE(isLoaded(path));
    caller.join();
    EXPECT_EQ(converted, SD_OK);

    // Withdrawn now: the entry answers as an empty one.
    uint32_t value = 0;
    EXPECT_EQ(SDAttributeFromString(context_, code58Id(index_), u"x", &value), SDERR_NOTFOUND);
    SDDestroy(context_);
}

TEST_F(CallbacksInFlightTest, DeRegistrationReturnsOnceNoOtherThreadRunsTheModule) {
    ASSERT_NO_FATAL_FAILURE(startModule(moduleInfo));
    Gate gate;
    // The callback takes the registry lock while the deregistration waits
    // for it: the wait must not hold that lock.
    gate.whileInside = [](Gate& self) {
        SDContext* other = nullptr;
        self.insideResult = SDCreate(&other);
        SDDestroy(other);
    };
    moduleGate = &gate;

    SDResult converted = -1;
    std::thread caller = convertOnAnotherThread(uint32_t{0}, converted);
    waitUntilEntered(gate);
    EXPECT_EQ(SDDeRegisterModule(moduleCount, moduleInfo), SD_OK);
    EXPECT_TRUE(gate.left) << "SDDeRegisterModule returned while the module's callback ran";
    EXPECT_EQ(gate.insideResult, SD_OK);
    caller.join();
    EXPECT_EQ(converted, SD_OK);

    uint32_t value = 0;
    EXPECT_EQ(SDAttributeFromString(context_, code58Id(index_), u"x", &value), SDERR_NOTFOUND);
    SDDestroy(context_);
    SDDeInit();
}

// The last SDDeInit on another thread took the module out and still waits for
// its callback: a deregistration that finds the pair gone waits as well.
TEST_F(CallbacksInFlightTest, DeRegistrationAfterTheLastDeInitTookTheModuleStillWaits) {
    ASSERT_NO_FATAL_FAILURE(startModule(moduleInfo));
    Gate gate;
    moduleGate = &gate;

    SDResult converted = -1;
    std::thread caller = convertOnAnotherThread(uint32_t{0}, converted);
    waitUntilEntered(gate);
    std::thread ending([] { EXPECT_EQ(SDDeInit(), SD_OK); });
    while (tavsd::internal::currentRegistry() != nullptr) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(SDDeRegisterModule(moduleCount, moduleInfo), SDERR_NOTFOUND);
    EXPECT_TRUE(gate.left) << "SDDeRegisterModule returned while the module's callback ran";
    caller.join();
    EXPECT_EQ(converted, SD_OK);
    ending.join();
    SDDestroy(context_);
}

// Callbacks nested deeper than a thread has slots for still hold the code.
SDContext* nestingContext = nullptr;
uint16_t nestingIndex = 0;
SDResult nestingParse(SDId, const SDChar* text, void* value) {
    const int depth = *static_cast<int*>(value);
    if (depth == 0) {
        slowCallback(moduleGate);
        return SD_OK;
    }
    int deeper = depth - 1;
    return SDAttributeFromString(nestingContext, code58Id(nestingIndex), text, &deeper);
}
SDResult nestingInfo(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(ModuleSchemaNumber).fromString58(nestingParse);
    return SD_OK;
}

TEST_F(CallbacksInFlightTest, DeeplyNestedCallbacksAreWaitedFor) {
    ASSERT_NO_FATAL_FAILURE(startModule(nestingInfo));
    nestingContext = context_;
    nestingIndex = index_;
    Gate gate;
    moduleGate = &gate;

    SDResult converted = -1;
    std::thread caller = convertOnAnotherThread(20, converted);
    waitUntilEntered(gate);
    EXPECT_EQ(SDDeRegisterModule(moduleCount, nestingInfo), SD_OK);
    EXPECT_TRUE(gate.left);
    caller.join();
    EXPECT_EQ(converted, SD_OK);
    SDDestroy(nestingContext);
    SDDeInit();
}

TEST_F(CallbacksInFlightTest, ACallbackMayDeRegisterItsOwnModule) {
    ASSERT_NO_FATAL_FAILURE(startModule(moduleInfo));
    Gate gate;
    gate.whileInside = [](Gate& self) { self.insideResult = SDDeRegisterModule(moduleCount, moduleInfo); };
    moduleGate = &gate;

    uint32_t value = 0;
    EXPECT_EQ(SDAttributeFromString(context_, code58Id(index_), u"x", &value), SD_OK);
    EXPECT_EQ(gate.insideResult, SD_OK);
    EXPECT_EQ(SDAttributeFromString(context_, code58Id(index_), u"x", &value), SDERR_NOTFOUND);
    SDDestroy(context_);
    SDDeInit();
}

// The last SDDeInit from inside a provider's own callback: its library goes
// once the callback has returned into it and out again.
TEST_F(CallbacksInFlightTest, ACallbackMayEndTheRegistryThatLoadedIt) {
    InstallDirectory install;
    std::string path;
    ASSERT_NO_FATAL_FAILURE(startHookProvider(install, path));
    Gate gate;
    gate.whileInside = [](Gate& self) { self.insideResult = SDDeInit(); };
    setProviderHook(path, slowCallback, &gate);

    uint32_t value = 0;
    EXPECT_EQ(SDAttributeFromString(context_, code58Id(index_), u"x", &value), SD_OK);
    EXPECT_EQ(value, 58u);
    EXPECT_EQ(gate.insideResult, SD_OK);
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    EXPECT_FALSE(isLoaded(path));
    SDDestroy(context_);
}

}  // namespace
}  // namespace registry_test
