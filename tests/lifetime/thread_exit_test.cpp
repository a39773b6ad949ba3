// Calls from a thread's key destructors, after its C++ thread_local
// destructors have run: a conversion there holds its module's code like any
// other (the last SDDeInit on another thread waits for it), wherever in the
// destructor rounds it comes, and a thread whose marks were linked there
// leaves the list of thread marks when it ends. Each case runs in a child
// with a time limit: the faults were a crash and a releaser that spins.
#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>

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

constexpr uint16_t HookSchemaNumber = 90;  // the number lifetime_hook gives

SDId code58Id(uint16_t index) { return SDId{58} << 26 | SDId{index} << 14 | 1u; }

// Where in the exiting thread the conversion comes.
enum class When {
    FirstCallInAKeyDestructor,  // the thread's first call into the library
    AfterTheLibrarysCleanUp,    // the library's own key destructor ran first
    InTheLastRound,             // the fourth round, after the library's last
    FirstCallInTheLastRound,    // the fourth round, and the thread's first call
};

bool callsBeforeItEnds(When when) { return when == When::AfterTheLibrarysCleanUp || when == When::InTheLastRound; }
bool waitsForTheLastRound(When when) { return when == When::InTheLastRound || when == When::FirstCallInTheLastRound; }

struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
};

// What the exiting threads share with the scenario.
struct Scene {
    When when = When::FirstCallInAKeyDestructor;
    std::string path;  // the hook provider's
    SDContext* context = nullptr;
    uint16_t index = 0;
    pthread_key_t key{};
    int destructorCalls = 0;
    bool slow = true;
    Gate gate;
};
Scene* scene = nullptr;

void slowHook(void* argument) {
    auto& gate = *static_cast<Gate*>(argument);
    gate.entered = true;
    std::this_thread::sleep_for(200ms);
    gate.left = true;
}

void setProviderHook(void (*hook)(void*), void* argument) {
    void* handle = dlopen(scene->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return;
    auto set = reinterpret_cast<void (*)(void (*)(void*), void*)>(dlsym(handle, "ProviderSetHook"));
    if (set != nullptr) set(hook, argument);
    dlclose(handle);
}

void convert() {
    uint32_t value = 0;
    SDAttributeFromString(scene->context, code58Id(scene->index), u"x", &value);
}

void keyDestructor(void* value) {
    ++scene->destructorCalls;
    if (waitsForTheLastRound(scene->when) && scene->destructorCalls < PTHREAD_DESTRUCTOR_ITERATIONS) {
        pthread_setspecific(scene->key, value);  // asks glibc for one more round
        return;
    }
    if (scene->slow) setProviderHook(slowHook, &scene->gate);
    convert();
}

void* exitingThread(void*) {
    if (callsBeforeItEnds(scene->when)) convert();
    pthread_setspecific(scene->key, scene);
    return nullptr;
}

// SDInit over the hook provider, a context that reaches its schema and the
// host's key; false when any of it fails.
bool startScene(Scene& fresh, const std::string& path) {
    scene = &fresh;
    scene->path = path;
    if (SDInit() != SD_OK || SDCreate(&scene->context) != SD_OK) return false;
    const std::u16string uri = support::testUri(HookSchemaNumber);
    return SDGetNamespaceId(scene->context, uri.c_str(), &scene->index) == SD_OK &&
           pthread_key_create(&scene->key, keyDestructor) == 0;
}

// The exiting thread's conversion is slow; the last SDDeInit, made while it
// runs, must return only after it.
int lastDeInitWaitsForTheExitingThread(When when, const std::string& path) {
    Scene fresh;
    fresh.when = when;
    if (!startScene(fresh, path)) return 10;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, exitingThread, nullptr) != 0) return 11;
    while (!scene->gate.entered) std::this_thread::sleep_for(1ms);
    SDDestroy(scene->context);
    SDDeInit();
    if (!scene->gate.left) return 3;  // the provider was released under the callback
    pthread_join(thread, nullptr);
    return isLoaded(path) ? 4 : 0;
}

// A new thread often gets the stack and static TLS of the one before.
int releaseAfterManyExitingThreads(When when, const std::string& path) {
    Scene fresh;
    fresh.when = when;
    fresh.slow = false;
    if (!startScene(fresh, path)) return 10;
    for (int round = 0; round < 20; ++round) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, exitingThread, nullptr) != 0) return 11;
        pthread_join(thread, nullptr);
    }
    SDDestroy(scene->context);
    SDDeInit();
    return isLoaded(path) ? 4 : 0;
}

class ThreadExitTest : public RegistryTest, public ::testing::WithParamInterface<When> {};

// Under ThreadSanitizer, whose state of the thread ends in the last round.
bool outOfReach(When when) { return lifetime_test::kUnderThreadSanitizer && waitsForTheLastRound(when); }

TEST_P(ThreadExitTest, TheLastDeInitWaitsForAConversionInAKeyDestructor) {
    if (outOfReach(GetParam())) GTEST_SKIP() << "ThreadSanitizer ends its thread state in the last round";
    InstallDirectory install;
    const std::string path = install.addProvider("lifetime_hook", "libsd_hook.so");
    const auto end = runInChild([&] { return lastDeInitWaitsForTheExitingThread(GetParam(), path); });
    EXPECT_TRUE(end.clean()) << end.describe();
}

// Threads one after another, each calling the library only from its key
// destructor; then a release walks the list of thread marks.
TEST_P(ThreadExitTest, ThreadsFirstMarkedInAKeyDestructorLeaveTheListSound) {
    if (outOfReach(GetParam())) GTEST_SKIP() << "ThreadSanitizer ends its thread state in the last round";
    InstallDirectory install;
    const std::string path = install.addProvider("lifetime_hook", "libsd_hook.so");
    const auto end = runInChild([&] { return releaseAfterManyExitingThreads(GetParam(), path); });
    EXPECT_TRUE(end.clean()) << end.describe();
}

std::string nameOf(const ::testing::TestParamInfo<When>& when) {
    constexpr const char* Names[] = {"FirstCallInAKeyDestructor", "AfterTheLibrarysCleanUp", "InTheLastRound",
                                     "FirstCallInTheLastRound"};
    return Names[static_cast<int>(when.param)];
}

INSTANTIATE_TEST_SUITE_P(Rounds, ThreadExitTest,
                         ::testing::Values(When::FirstCallInAKeyDestructor, When::AfterTheLibrarysCleanUp,
                                           When::InTheLastRound, When::FirstCallInTheLastRound),
                         nameOf);

}  // namespace
}  // namespace registry_test
