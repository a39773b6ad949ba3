// libtavsd.so loaded and unloaded by its host with dlopen and dlclose: the
// fault handlers it installed give way to the host's own again, so that a
// later fault reaches the host's handler rather than code that is gone.
#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

namespace {

constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

sigjmp_buf hostResume;
volatile sig_atomic_t hostHandlerRuns = 0;

void hostHandler(int, siginfo_t*, void*) {
    hostHandlerRuns = hostHandlerRuns + 1;
    siglongjmp(hostResume, 1);
}

bool isHostHandler(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == hostHandler;
}

TEST(UnloadTest, FaultHandlersGoBackToTheHostsWhenLibtavsdIsUnloaded) {
    struct sigaction host {};
    host.sa_sigaction = hostHandler;
    host.sa_flags = SA_SIGINFO;
    sigemptyset(&host.sa_mask);
    struct sigaction saved[NSIG];
    for (int signal : FaultSignals) sigaction(signal, &host, &saved[signal]);

    char folder[] = "/tmp/tavsd-unload-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("TAVSD_INSTALL_DIR", (std::string(folder) + "/").c_str(), 1);

    void* library = dlopen(TAVSD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Call = int32_t (*)();
    auto init = reinterpret_cast<Call>(dlsym(library, "SDInit"));
    auto deInit = reinterpret_cast<Call>(dlsym(library, "SDDeInit"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(deInit, nullptr);
    // On a thread of its own, whose end lets the library go: a thread that
    // ran a guard keeps it loaded until the thread ends.
    std::thread([&] {
        EXPECT_EQ(init(), 0);
        EXPECT_EQ(deInit(), 0);
    }).join();
    EXPECT_FALSE(isHostHandler(SIGSEGV)) << "the guard's handlers were never installed";

    ASSERT_EQ(dlclose(library), 0);
    void* still = dlopen(TAVSD_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (still != nullptr) dlclose(still);
    ASSERT_EQ(still, nullptr) << "libtavsd stayed loaded after dlclose";

    for (int signal : FaultSignals) EXPECT_TRUE(isHostHandler(signal)) << "signal " << signal;

    // A real fault reaches the host's handler.
    const long page = sysconf(_SC_PAGESIZE);
    void* guard = mmap(nullptr, static_cast<size_t>(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guard, MAP_FAILED);
    if (sigsetjmp(hostResume, 1) == 0) *static_cast<volatile int*>(guard) = 1;
    EXPECT_EQ(hostHandlerRuns, 1);
    munmap(guard, static_cast<size_t>(page));

    for (int signal : FaultSignals) sigaction(signal, &saved[signal], nullptr);
    rmdir(folder);
}

}  // namespace
