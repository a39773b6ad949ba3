// Many threads initialising, registering, deregistering and shutting down at
// once: every call is serialised by the registry lock, and when the calls
// balance no registry, record or library is left. Run under ThreadSanitizer.
#include <thread>
#include <vector>

#include "registry_fixture.h"

namespace registry_test {
namespace {

using RegistryStressTest = RegistryTest;

TEST_F(RegistryStressTest, BalancedCallsOnManyThreadsLeaveNothing) {
    InstallDirectory install;
    const std::string provider = install.addProvider("provider_two", "libsd1_two.so");
    constexpr int iterations = 300;
    std::vector<std::thread> threads;
    for (int which = 0; which < ModuleCount; ++which) {
        Module mine = module(which);
        scriptComplete(mine.script, 2, static_cast<uint16_t>(200 + 2 * which));
        threads.emplace_back([mine] {
            for (int round = 0; round < iterations; ++round) {
                ASSERT_EQ(SDInit(), SD_OK);
                ASSERT_EQ(SDRegisterModule(mine.count, mine.info), SD_OK);
                if (round % 2 == 0) {
                    ASSERT_EQ(SDDeRegisterModule(mine.count, mine.info), SD_OK);
                }
                SDDeInit();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    EXPECT_FALSE(isLoaded(provider));
}

}  // namespace
}  // namespace registry_test
