// A provider that faults or throws while the dynamic loader runs its
// constructors or destructors: nothing can recover from that in-process (the
// loader's own lock would stay held), so the process ends with a line that
// names the file, rather than hanging later or reporting a load that did not
// happen.
#include <sys/wait.h>

#include <string>

#include "registry_fixture.h"

namespace registry_test {
namespace {

// Any end but a clean exit: a signal, or the exit status a sanitizer gives
// after reporting the fault.
bool endedAbnormally(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

struct LoaderFault {
    const char* provider;
    bool whileUnloading;
    const char* note;  // what stderr must say
};

const LoaderFault loaderFaults[] = {
    {"lifetime_fault_in_constructor", false, "libsd_broken.so failed while the dynamic loader ran its constructors"},
    {"lifetime_throw_in_constructor", false, "libsd_broken.so failed while the dynamic loader ran its constructors"},
    {"lifetime_fault_in_destructor", true, "libsd_broken.so failed while the dynamic loader ran its destructors"},
};

void loadAndUnload(bool reachUnload) {
    if (SDInit() != SD_OK) _exit(3);
    if (reachUnload) SDDeInit();
    _exit(0);
}

using LoaderFaultTest = RegistryTest;

TEST_F(LoaderFaultTest, FaultInsideTheLoaderEndsTheProcessNamingTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const LoaderFault& fault : loaderFaults) {
        SCOPED_TRACE(fault.provider);
        InstallDirectory install;
        install.addProvider("lifetime_hook", "libsd_a_good.so");
        install.addProvider(fault.provider, "libsd_broken.so");
        EXPECT_EXIT(loadAndUnload(fault.whileUnloading), endedAbnormally, fault.note);
    }
}

}  // namespace
}  // namespace registry_test
