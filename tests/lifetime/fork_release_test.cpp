// fork while another thread's last SDDeInit closes provider libraries, which
// it does after letting go of the registry lock, or while another thread's
// SDInit asks the lock table for its handle, before it locks: a child forked
// at any moment must find the dynamic loader and the library's own locks free
// and be able to load and use every provider again.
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

// One deadline for all: a child that inherited a lock held waits for ever.
void expectChildrenEndCleanly(const std::vector<pid_t>& children) {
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

void installProviders(InstallDirectory& install) {
    for (int provider = 0; provider < Providers; ++provider)
        install.addProvider("lifetime_slow_destructor", "libsd_release" + std::to_string(100 + provider) + ".so");
}

using ForkReleaseTest = RegistryTest;

TEST_F(ForkReleaseTest, ChildForkedWhileTheLastDeInitClosesProvidersCanUseTheLibrary) {
    InstallDirectory install;
    installProviders(install);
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
    expectChildrenEndCleanly(children);
}

// Counted uses that neither load nor release: each SDInit asks for the
// lock's handle and each SDDeInit gives one up.
constexpr int CountingForks = 300;

TEST_F(ForkReleaseTest, ChildForkedWhileAnotherThreadCountsUsesCanUseTheLibrary) {
    InstallDirectory install;
    installProviders(install);
    ASSERT_EQ(SDInit(), SD_OK);
    std::atomic<bool> stop{false};
    std::thread counting([&] {
        while (!stop) {
            EXPECT_EQ(SDInit(), SD_OK);
            SDDeInit();
        }
    });
    std::vector<pid_t> children;
    for (int forked = 0; forked < CountingForks; ++forked) {
        const pid_t child = fork();
        if (child == 0) support::leaveChild(childUsesTheLibrary());
        ASSERT_GT(child, 0);
        children.push_back(child);
        std::this_thread::sleep_for(200us);
    }
    stop = true;
    counting.join();
    SDDeInit();
    expectChildrenEndCleanly(children);
}

}  // namespace
}  // namespace registry_test
