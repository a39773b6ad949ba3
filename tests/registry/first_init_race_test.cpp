// The first SDInit racing another locked operation, one fresh process per
// round (the race exists only while no SDInit has run yet): no locked
// operation may run its body without the lock.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "registry_fixture.h"

extern char** environ;

namespace registry_test {
namespace {

constexpr int Providers = 40;
constexpr int RecordsPerProvider = 30;
constexpr int Rounds = 200;
constexpr int AtOnce = 4;

pid_t spawnChild() {
    const std::string records = std::to_string(Providers * RecordsPerProvider);
    char* arguments[] = {const_cast<char*>(RACE_CHILD_PATH), const_cast<char*>(records.c_str()), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, RACE_CHILD_PATH, nullptr, nullptr, arguments, environ) != 0) return -1;
    return child;
}

struct Running {
    pid_t child;
    std::chrono::steady_clock::time_point started;
};

// A child that hangs (a lock left held, a heap lock taken by a corrupted
// heap) fails its round and is killed.
constexpr auto RoundLimit = std::chrono::seconds(60);

// Each round runs in a child of its own; this process only watches, and
// must end as it began.
using FirstInitRace = support::ProcessStateTest;

TEST_F(FirstInitRace, RegistrationDuringTheFirstScanIsSerialised) {
    InstallDirectory install;
    for (int provider = 0; provider < Providers; ++provider) {
        install.addProvider("provider_thirty", "libsd" + std::to_string(100 + provider) + ".so");
    }
    int failed = 0, firstStatus = 0;
    std::vector<Running> running;
    for (int started = 0; started < Rounds || !running.empty();) {
        while (started < Rounds && running.size() < AtOnce) {
            const pid_t child = spawnChild();
            ASSERT_GT(child, 0) << "cannot start " << RACE_CHILD_PATH;
            running.push_back({child, std::chrono::steady_clock::now()});
            ++started;
        }
        for (auto round = running.begin(); round != running.end();) {
            int status = 0;
            const pid_t ended = waitpid(round->child, &status, WNOHANG);
            ASSERT_GE(ended, 0);
            if (ended == 0 && std::chrono::steady_clock::now() - round->started > RoundLimit) {
                kill(round->child, SIGKILL);
                continue;  // reaped as killed on the next pass
            }
            if (ended == 0) {
                ++round;
                continue;
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                if (failed++ == 0) firstStatus = status;
            }
            round = running.erase(round);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(failed, 0) << "of " << Rounds << " processes; the first ended with status " << firstStatus;
}

}  // namespace
}  // namespace registry_test
