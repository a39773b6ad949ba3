// fork while another thread's last SDDeInit closes provider libraries, which
// it does after letting go of the registry lock: a child forked at any moment
// of the release must find the dynamic loader free and be able to load and
// use every provider again.
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_limit.h"
#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

using namespace std::chrono_literals;

// Each provider's destructor sleeps 1 ms: a release of all of them spends
// some 40 ms inside the loader, and the forks below fall into it.
constexpr int Providers = 40;
constexpr int Rounds = 30;
constexpr int MaxForks = 20;
constexpr uint16_t SchemaNumber = 90;

// 0 when the child can load the providers again and reach their schema.
int childUsesTheLibrary() {
    if (SDInit() != SD_OK) return 1;
    SDContext* context = nullptr;
    if (SDCreate(&context) != SD_OK) return 2;
    uint16_t index = 0;
    const std::u16string uri = support::testUri(SchemaNumber);
    const SDResult found = SDGetNamespaceId(context, uri.c_str(), &index);
    SDDestroy(context);
    SDDeInit();
    return found == SD_OK ? 0 : 3;
}

using ForkReleaseTest = RegistryTest;

TEST_F(ForkReleaseTest, ChildForkedWhileTheLastDeInitClosesProvidersCanUseTheLibrary) {
    InstallDirectory install;
    for (int provider = 0; provider < Providers; ++provider)
        install.addProvider("lifetime_slow_destructor", "libsd_release" + std::to_string(100 + provider) + ".so");

    std::vector<pid_t> children;
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_EQ(SDInit(), SD_OK);
        std::atomic<bool> released{false};
        std::thread releaser([&] {
            SDDeInit();
            released = true;
        });
        for (int forked = 0; forked < MaxForks && !released; ++forked) {
            const pid_t child = fork();
            if (child == 0) support::leaveChild(childUsesTheLibrary());
            ASSERT_GT(child, 0);
            children.push_back(child);
        }
        releaser.join();
    }

    // One deadline for all: a child that inherited the loader's lock held
    // waits in its first dlopen for ever.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int hung = 0, failed = 0;
    for (const pid_t child : children) {
        const int status = support::waitWithin(child, deadline);
        if (status == support::kChildOverran) {
            ++hung;
        } else if (!support::endedCleanly(status)) {
            ++failed;
        }
    }
    EXPECT_EQ(hung, 0) << "children of " << children.size() << " hung";
    EXPECT_EQ(failed, 0) << "children of " << children.size() << " failed";
}

}  // namespace
}  // namespace registry_test
