// The first SDInit racing another locked operation, one fresh process per
// round (the race exists only while no SDInit has run yet): no locked
// operation may run its body without the lock.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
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

TEST(FirstInitRace, RegistrationDuringTheFirstScanIsSerialised) {
    InstallDirectory install;
    for (int provider = 0; provider < Providers; ++provider) {
        install.addProvider("provider_thirty", "libsd" + std::to_string(100 + provider) + ".so");
    }
    int failed = 0, firstStatus = 0;
    std::vector<pid_t> running;
    for (int started = 0; started < Rounds || !running.empty();) {
        while (started < Rounds && running.size() < AtOnce) {
            const pid_t child = spawnChild();
            ASSERT_GT(child, 0) << "cannot start " << RACE_CHILD_PATH;
            running.push_back(child);
            ++started;
        }
        int status = 0;
        const pid_t ended = waitpid(running.front(), &status, 0);
        ASSERT_EQ(ended, running.front());
        running.erase(running.begin());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (failed++ == 0) firstStatus = status;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << Rounds << " processes; the first ended with status " << firstStatus;
}

}  // namespace
}  // namespace registry_test
