// Providers whose entry points fault or throw: during the first SDInit such a
// provider is passed over and the load goes on; during SDRegisterModule the
// operation keeps what it had appended. Either way the lock is free afterwards.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "registry_fixture.h"

namespace registry_test {
namespace {

// Sends each faulting provider down both routes into the registry. The first test installs it
// between two working providers and lets SDInit scan them; the second opens it directly and passes
// its entry points to SDRegisterModule. Both read the host's count of translated exceptions before
// and after, and check that locks and unlocks balance. The records given before the fault matter
// only to the second test, because a scan drops them.
struct FaultCase {
    const char* provider;
    uint32_t code;
    std::vector<uint16_t> givenBeforeFault;  // records the provider gave before it faulted
};

const FaultCase faultCases[] = {
    {"provider_faults_in_count", HOST_EXCEPTION_ACCESS_VIOLATION, {}},
    {"provider_faults_in_info", HOST_EXCEPTION_ACCESS_VIOLATION, {50}},
    {"provider_throws_in_count", HOST_EXCEPTION_CPP, {}},
    {"provider_throws_in_info", HOST_EXCEPTION_CPP, {60}},
};

using FaultTest = RegistryTest;

TEST_F(FaultTest, FaultingProviderIsPassedOverDuringTheFirstInit) {
    for (const FaultCase& fault : faultCases) {
        SCOPED_TRACE(fault.provider);
        InstallDirectory install;
        const std::string one = install.addProvider("provider_one", "libsd1_one.so");
        const std::string faulting = install.addProvider(fault.provider, "libsd2_faulting.so");
        const std::string two = install.addProvider("provider_two", "libsd3_two.so");
        LockSpy spy;
        ScanWatch watch;
        uint32_t code = 0;
        const uint64_t translated = HostTranslatedExceptionCount(nullptr);

        ASSERT_EQ(SDInit(), SD_OK);
        EXPECT_EQ(HostTranslatedExceptionCount(&code), translated + 1);
        EXPECT_EQ(code, fault.code);
        EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
        EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{10, 20, 21}));
        EXPECT_EQ(moduleLibraries().size(), 2u);
        EXPECT_FALSE(isLoaded(faulting));
        EXPECT_EQ(LockSpy::locks, LockSpy::unlocks);
        EXPECT_TRUE(lockIsFree());
        using tavsd::internal::ProviderOutcome;
        EXPECT_EQ(watch.finished, (std::vector<ProviderOutcome>{ProviderOutcome::Kept, ProviderOutcome::Faulted,
                                                                ProviderOutcome::Kept}));

        SDDeInit();
        EXPECT_FALSE(isLoaded(one));
    }
}

// The entry points of a test provider, loaded straight from the build.
class LoadedProvider {
public:
    explicit LoadedProvider(const std::string& name) : library_(dlopen(providerBinary(name).c_str(), RTLD_NOW)) {
        count = reinterpret_cast<SDGetSchemaCountFn>(dlsym(library_, "SDGetSchemaCount"));
        info = reinterpret_cast<SDGetSchemaInfoFn>(dlsym(library_, "SDGetSchemaInfo"));
    }
    ~LoadedProvider() { dlclose(library_); }
    // A copy would close the same library handle twice.
    LoadedProvider(const LoadedProvider&) = delete;
    LoadedProvider& operator=(const LoadedProvider&) = delete;
    SDGetSchemaCountFn count = nullptr;
    SDGetSchemaInfoFn info = nullptr;

private:
    void* library_;
};

TEST_F(FaultTest, FaultDuringRegistrationKeepsWhatWasAppended) {
    InstallDirectory install;
    ASSERT_EQ(SDInit(), SD_OK);
    for (const FaultCase& fault : faultCases) {
        SCOPED_TRACE(fault.provider);
        LoadedProvider provider(fault.provider);
        ASSERT_NE(provider.info, nullptr);
        LockSpy spy;
        uint32_t code = 0;
        const uint64_t translated = HostTranslatedExceptionCount(nullptr);

        EXPECT_EQ(SDRegisterModule(provider.count, provider.info), SD_OK);
        EXPECT_EQ(HostTranslatedExceptionCount(&code), translated + 1);
        EXPECT_EQ(code, fault.code);
        EXPECT_EQ(schemaNumbers(), fault.givenBeforeFault);
        EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, 1u);
        EXPECT_EQ(LockSpy::locks, LockSpy::unlocks);
        EXPECT_TRUE(lockIsFree());

        EXPECT_EQ(SDDeRegisterModule(provider.count, provider.info), SD_OK);
        EXPECT_TRUE(schemaNumbers().empty());
    }
    SDDeInit();
}

}  // namespace
}  // namespace registry_test
