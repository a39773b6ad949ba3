// Calls back into the registry from a provider's entry points while a locked
// operation runs: every registry change is refused with SDERR_REENTERED and
// nothing changes, whether the operation is the first SDInit's load or a
// registration.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "registry_fixture.h"

namespace registry_test {
namespace {

using ReentryTest = RegistryTest;

// The registry changes an entry point might attempt, each with what it is
// called on: `self` is the module being loaded, `other` another one.
struct Attempt {
    const char* name;
    SDResult (*call)(const Module& self, const Module& other);
};

const Attempt Attempts[] = {
    {"SDInit", [](const Module&, const Module&) { return SDInit(); }},
    {"SDDeInit", [](const Module&, const Module&) { return SDDeInit(); }},
    {"SDRegisterModule", [](const Module&, const Module& other) { return SDRegisterModule(other.count, other.info); }},
    {"SDDeRegisterModule itself",
     [](const Module& self, const Module&) { return SDDeRegisterModule(self.count, self.info); }},
};

TEST_F(ReentryTest, ChangesFromInsideARegistrationAreRefused) {
    InstallDirectory install;
    for (const Attempt& attempt : Attempts) {
        for (bool fromCount : {true, false}) {
            SCOPED_TRACE(std::string(attempt.name) + (fromCount ? " from SDGetSchemaCount" : " from SDGetSchemaInfo"));
            ASSERT_EQ(SDInit(), SD_OK);
            Module self = module(0);
            Module other = module(1);
            self.script = Script{};
            other.script = Script{};
            scriptComplete(self.script, 3, 10);
            scriptComplete(other.script, 1, 20);
            std::vector<SDResult> answers;
            auto tryIt = [&] { answers.push_back(attempt.call(self, other)); };
            if (fromCount) {
                self.script.onCount = tryIt;
            } else {
                self.script.onInfo = [&](uint32_t index) {
                    if (index == 1) tryIt();
                };
            }
            LockSpy spy;
            EXPECT_EQ(SDRegisterModule(self.count, self.info), SD_OK);
            EXPECT_EQ(answers, std::vector<SDResult>{SDERR_REENTERED});
            // The whole module joined, nothing else did, and no lock call was
            // made for the refused one.
            const tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
            ASSERT_NE(registry, nullptr);
            EXPECT_EQ(registry->refCount, 1);
            EXPECT_EQ(registry->moduleCount, 1u);
            EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{10, 11, 12}));
            EXPECT_EQ(self.script.asked, (std::vector<uint32_t>{0, 1, 2}));
            EXPECT_EQ(other.script.countCalls, 0);
            EXPECT_EQ(LockSpy::locks, 1);
            EXPECT_EQ(LockSpy::creates + LockSpy::destroys, 0);
            EXPECT_EQ(SDDeRegisterModule(self.count, self.info), SD_OK);
            EXPECT_EQ(SDDeInit(), SD_OK);
            ASSERT_EQ(tavsd::internal::currentRegistry(), nullptr);
        }
    }
}

// The first load asks a provider that calls SDInit (which would load again
// from inside the load) or SDDeInit: refused, and the load goes on to the
// next file.
TEST_F(ReentryTest, ChangesFromInsideTheFirstLoadAreRefused) {
    for (bool deInit : {false, true}) {
        SCOPED_TRACE(deInit ? "SDDeInit" : "SDInit");
        InstallDirectory install;
        const std::string hooked = install.addProvider("provider_hook", "libsd1_hook.so");
        install.addProvider("provider_two", "libsd2_two.so");
        void* library = dlopen(hooked.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto setHook = reinterpret_cast<void (*)(void (*)())>(dlsym(library, "ProviderSetHook"));
        ASSERT_NE(setHook, nullptr);
        static std::vector<SDResult> answers;
        answers.clear();
        if (deInit) {
            setHook([] { answers.push_back(SDDeInit()); });
        } else {
            setHook([] { answers.push_back(SDInit()); });
        }

        ASSERT_EQ(SDInit(), SD_OK);
        EXPECT_EQ(answers, std::vector<SDResult>{SDERR_REENTERED});
        ASSERT_NE(tavsd::internal::currentRegistry(), nullptr);
        EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
        EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{70, 71, 20, 21}));
        EXPECT_EQ(SDDeInit(), SD_OK);
        EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
        setHook(nullptr);
        dlclose(library);
    }
}

// Outside an entry point the same calls work again: the refusal is bound to
// the entry point's frame, also when the entry point faulted.
TEST_F(ReentryTest, RefusalEndsWithTheEntryPoint) {
    InstallDirectory install;
    install.addProvider("provider_faults_in_info", "libsd1_faults.so");
    ASSERT_EQ(SDInit(), SD_OK);
    Module self = module(0);
    scriptComplete(self.script, 1, 10);
    EXPECT_EQ(SDRegisterModule(self.count, self.info), SD_OK);
    EXPECT_EQ(SDDeRegisterModule(self.count, self.info), SD_OK);
    EXPECT_EQ(SDInit(), SD_OK);
    EXPECT_EQ(SDDeInit(), SD_OK);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

}  // namespace
}  // namespace registry_test
