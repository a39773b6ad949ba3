/*
 * Probes the running process through the dynamic linker, the registry and the host heap's
 * counters, and compares a snapshot taken before a test with the state after it. The fixture's
 * set-up and tear-down run inside that pair: the environment is set before the snapshot, and
 * counted initialisations are undone before the comparison.
 */
#include "process_state.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "registry/registry.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace support {

bool isLoaded(const std::string& path) {
    // RTLD_NOLOAD keeps the query from loading the library itself; a handle it does return holds a
    // reference, so it has to be closed again.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

std::vector<uint16_t> schemaNumbers() {
    std::vector<uint16_t> numbers;
    if (const tavsd::internal::Registry* registry = tavsd::internal::currentRegistry()) {
        for (uint32_t index = 0; index < registry->schemaCount; ++index) {
            numbers.push_back(registry->schemas[index]->info.namespaceNumber);
        }
    }
    return numbers;
}

bool lockIsFree() {
    // Deregistering nothing takes the lock and changes nothing, with or
    // without a registry.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    // The thread shares ownership of the promise, since after a timeout it may outlive this call.
    std::thread other([finished] {
        SDDeRegisterModule(nullptr, nullptr);
        finished->set_value();
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Destroying a thread that is still joinable would terminate the process.
        other.detach();
        return false;
    }
    other.join();
    return true;
}

std::set<std::string> mappedObjects() {
    std::set<std::string> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0) {
                static_cast<std::set<std::string>*>(found)->insert(info->dlpi_name);
            }
            return 0;
        },
        &objects);
    return objects;
}

void ProcessState::begin() {
    // Set before the assertion, which returns from here on failure, so that end() still does its
    // clean-up.
    process_ = getpid();
    ASSERT_EQ(tavsd::internal::currentRegistry(), nullptr) << "an earlier test left a registry";
    blocks_ = HostHeapBlocksInUse();
    objects_ = mappedObjects();
}

void ProcessState::end() {
    if (getpid() != process_) return;
    HostHeapFailAt(0);
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr) << "the test left a registry";
    // Leave none behind for the next test, even when this one failed.
    while (tavsd::internal::Registry* registry = tavsd::internal::currentRegistry()) {
        // A registry can exist with a count of zero; SDInit then gives SDDeInit a count to undo,
        // and if it fails the loop stops instead of spinning.
        if (registry->refCount == 0 && SDInit() != SD_OK) break;
        SDDeInit();
    }
    EXPECT_EQ(HostHeapBlocksInUse(), blocks_) << "host heap blocks left behind";
    EXPECT_TRUE(lockIsFree()) << "the registry lock is held";
    // Only additions fail: an object unmapped since begin() goes unnoticed.
    for (const std::string& object : mappedObjects()) {
        EXPECT_TRUE(objects_.count(object) != 0) << object << " is still mapped";
    }
}

void ProviderFolderTest::SetUp() {
    setenv("TAVSD_INSTALL_DIR", (folder_ + "/").c_str(), 1);
    setenv("TAVSD_PROVIDER_PATTERN", "libsd*.so", 1);
    ProcessStateTest::SetUp();
}

void ProviderFolderTest::TearDown() {
    // Cleared first, so that a heap failure the test asked for cannot strike during the calls
    // below.
    HostHeapFailAt(0);
    while (tavsd::internal::currentRegistry() != nullptr && tavsd::internal::currentRegistry()->refCount != 0)
        SDDeInit();
    EXPECT_EQ(tavsd::internal::currentRegistry(), nullptr);
    ProcessStateTest::TearDown();
    // Checked last, because the base tear-down may still be taking a registry down.
    for (const std::string& provider : providers_) EXPECT_FALSE(isLoaded(folder_ + "/" + provider)) << provider;
}

}  // namespace support
