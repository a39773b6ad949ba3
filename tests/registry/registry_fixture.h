// Test support for the registry: a temporary install directory filled with
// the test provider modules, a spy on the host's lock table, in-process
// modules with scripted answers, and a fixture that checks each test leaves
// the process as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "process_state.h"
#include "registry/provider_scan.h"
#include "registry/registry.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace registry_test {

// The built test provider `name` (a target of tests/registry).
std::string providerBinary(const std::string& name);

// A fresh folder that TAVSD_INSTALL_DIR names for the object's lifetime.
class InstallDirectory {
public:
    InstallDirectory();
    ~InstallDirectory();
    InstallDirectory(const InstallDirectory&) = delete;
    InstallDirectory& operator=(const InstallDirectory&) = delete;

    // Copies test provider `provider` in as `fileName`; returns the full name.
    std::string addProvider(const std::string& provider, const std::string& fileName);
    std::string addFile(const std::string& fileName, const std::string& contents);
    std::string addSymlink(const std::string& fileName, const std::string& target);
    const std::string& path() const { return path_; }

private:
    std::string path_;  // ends with '/'
    std::vector<std::string> files_;
    bool hadSetting_ = false;
    std::string oldSetting_;
};

// Replaces the entries of the host's lock table with counting ones that
// forward to the originals (or with null), and puts the originals back.
class LockSpy {
public:
    LockSpy();
    ~LockSpy();
    LockSpy(const LockSpy&) = delete;
    LockSpy& operator=(const LockSpy&) = delete;

    void removeCreate();
    void removeLockAndUnlock();
    void removeDestroy();

    static inline int creates = 0, destroys = 0, locks = 0, unlocks = 0;
    static inline bool refuseCreate = false;  // create counts the call and hands out null
    static inline std::vector<std::string> createdNames;
    static inline std::vector<void*> destroyedHandles, lockedHandles;

private:
    SYSLockTable* table_;
    SYSLockTable saved_;
};

// Records what the scan observer is told, for the lifetime of the object.
class ScanWatch {
public:
    struct File {
        std::string name;
        tavsd::internal::ProbeOutcome outcome;
        std::string detail;
    };
    std::vector<File> files;
    std::vector<std::pair<uint32_t, tavsd::internal::SchemaRule>> judged;
    std::vector<tavsd::internal::ProviderOutcome> finished;

    ScanWatch();
    ~ScanWatch();
    ScanWatch(const ScanWatch&) = delete;
    ScanWatch& operator=(const ScanWatch&) = delete;
    const File* file(const std::string& name) const;

private:
    tavsd::internal::ScanObserver observer_;
};

// In-process modules whose answers a test scripts: `count` schemas, and for
// index i the record `records[i]` (a cleared record when there is none).
struct Script {
    uint32_t count = 0;
    std::vector<SDSchemaInfo> records;
    std::vector<uint32_t> asked;  // indexes SDGetSchemaInfo was called with
    int countCalls = 0;
    // Run inside the entry points (the count's hook before it answers, the
    // info's after it filled index i), to call back into the registry.
    std::function<void()> onCount;
    std::function<void(uint32_t)> onInfo;
};
struct Module {
    SDGetSchemaCountFn count;
    SDGetSchemaInfoFn info;
    Script& script;
};
constexpr int ModuleCount = 4;
Module module(int which);  // each has its own pair of functions
// A script of `count` complete records numbered first, first + 1, ...
void scriptComplete(Script& script, uint32_t count, uint16_t first);

using support::isLoaded;
using support::lockIsFree;
using support::schemaNumbers;
// The libraries of the registry's module table, in table order.
std::vector<void*> moduleLibraries();

// The process-state fixture, with every script cleared.
class RegistryTest : public support::ProcessStateTest {
protected:
    void SetUp() override;
};

}  // namespace registry_test
