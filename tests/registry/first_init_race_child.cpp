// One fresh process of the first-SDInit race: a thread registers a module of
// 3000 records while another thread's first SDInit scans the install
// directory that the parent prepared (TAVSD_INSTALL_DIR). Exits 0 when the
// registry ends up holding exactly what the two calls put in it, and every
// call balances; a lost or doubled record, a corrupted heap or a sanitizer
// report ends it otherwise.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "registry/registry.h"
#include "schema_fixtures.h"
#include "tavsd/tavsd.h"

namespace {

constexpr uint32_t RegisteredRecords = 3000;

uint32_t registeredCount() { return RegisteredRecords; }

SDResult registeredInfo(uint32_t index, SDSchemaInfo* info) {
    fixtures::fillSchema(*info, static_cast<uint16_t>(5000 + index));
    return SD_OK;
}

int fail(const char* what, long value) {
    std::fprintf(stderr, "race child: %s (%ld)\n", what, value);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: first_init_race_child SCANNED_RECORDS", argc);
    const long scannedRecords = std::strtol(argv[1], nullptr, 10);

    std::atomic<int> ready{0};
    SDResult registered = -1, initialised = -1;
    auto startTogether = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
    };
    std::thread registering([&] {
        startTogether();
        registered = SDRegisterModule(registeredCount, registeredInfo);
    });
    std::thread initialising([&] {
        startTogether();
        initialised = SDInit();
    });
    registering.join();
    initialising.join();

    if (initialised != SD_OK) return fail("SDInit failed", initialised);
    if (registered != SD_OK && registered != SDERR_NOTFOUND) return fail("SDRegisterModule failed", registered);
    // Before the registry existed the registration finds none; after, it adds
    // one module with all its records.
    const tavsd::SDRegistry* registry = tavsd::SDCurrentRegistry();
    const long expected = scannedRecords + (registered == SD_OK ? RegisteredRecords : 0);
    if (registry == nullptr || registry->refCount != 1) return fail("no counted registry", 0);
    if (registry->schemaCount != expected) return fail("schema records held", registry->schemaCount);
    if (registered == SD_OK && SDDeRegisterModule(registeredCount, registeredInfo) != SD_OK) {
        return fail("the registered module is gone", 0);
    }
    if (SDDeInit() != SD_OK || tavsd::SDCurrentRegistry() != nullptr) return fail("teardown", 0);
    return 0;
}
