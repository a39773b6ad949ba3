// fork while another thread holds the registry lock: fork waits until the
// locked operation has ended, so the child finds its change whole, the lock
// free, and can use the library.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

using namespace std::chrono_literals;

std::atomic<bool> holding{false};

// Holds the lock for a while: entry points run inside SDRegisterModule.
uint32_t slowCount() {
    holding = true;
    std::this_thread::sleep_for(200ms);
    return 1;
}
SDResult slowInfo(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(92);
    return SD_OK;
}

// 0 when the child's SDInit and SDDeInit both answer within the alarm and
// the module registered at the fork is there whole.
int childUsesTheLibrary() {
    alarm(10);
    if (SDInit() != SD_OK) return 1;
    SDContext* context = nullptr;
    if (SDCreate(&context) != SD_OK) return 2;
    uint16_t index = 0;
    const std::u16string uri = support::testUri(92);
    const SDResult found = SDGetNamespaceId(context, uri.c_str(), &index);
    SDDestroy(context);
    if (found != SD_OK) return 3;
    SDDeInit();
    return 0;
}

using ForkTest = RegistryTest;

TEST_F(ForkTest, ChildOfAForkDuringALockedOperationCanUseTheLibrary) {
    InstallDirectory install;
    ASSERT_EQ(SDInit(), SD_OK);
    holding = false;
    std::thread registering([] { EXPECT_EQ(SDRegisterModule(slowCount, slowInfo), SD_OK); });
    while (!holding) std::this_thread::sleep_for(1ms);

    const pid_t child = fork();
    // The child leaves by the system call itself: a sanitizer's exit checks
    // would count the parent's threads, which the child does not have.
    if (child == 0) syscall(SYS_exit_group, childUsesTheLibrary());
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child hung or died (status " << status << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    registering.join();
    EXPECT_EQ(SDDeRegisterModule(slowCount, slowInfo), SD_OK);
    SDDeInit();
}

}  // namespace
}  // namespace registry_test
