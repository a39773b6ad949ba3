/*
 * Sets up the surroundings a registry test runs in and takes them down again. A temporary folder
 * is filled with provider copies and named in the environment, where the next first SDInit finds
 * it. Observer callbacks and lock functions are plain functions: the former reach their ScanWatch
 * through the listener pointer, the latter write to LockSpy's static members. Scripted modules
 * work alike, each function pair reading its own slot of a shared array. The helpers change
 * process-wide state, so they must be created before the calls they observe and should not overlap
 * with another of their kind.
 */
#include "registry_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "schema_builder.h"

namespace registry_test {

std::string providerBinary(const std::string& name) { return std::string(TEST_PROVIDER_DIR) + "/" + name + ".so"; }

InstallDirectory::InstallDirectory() {
    // mkdtemp writes the final name over the six X characters, so this must be a writable array.
    char folder[] = "/tmp/tavsd-registry-XXXXXX";
    if (mkdtemp(folder) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
    path_ = std::string(folder) + "/";
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // flag tells a variable that was unset from one that was set but empty.
    if (const char* old = getenv("TAVSD_INSTALL_DIR")) {
        hadSetting_ = true;
        oldSetting_ = old;
    }
    setenv("TAVSD_INSTALL_DIR", path_.c_str(), 1);
}

InstallDirectory::~InstallDirectory() {
    if (hadSetting_) {
        setenv("TAVSD_INSTALL_DIR", oldSetting_.c_str(), 1);
    } else {
        unsetenv("TAVSD_INSTALL_DIR");
    }
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ignored);
}

std::string InstallDirectory::addProvider(const std::string& provider, const std::string& fileName) {
    // A real copy gives each name its own file, so the loader treats two copies of one provider as
    // separate libraries. Copying onto an existing name throws.
    std::filesystem::copy_file(providerBinary(provider), path_ + fileName);
    return path_ + fileName;
}

std::string InstallDirectory::addFile(const std::string& fileName, const std::string& contents) {
    // The temporary stream is closed at the end of this statement, so the contents are written
    // before the name is returned.
    std::ofstream(path_ + fileName) << contents;
    return path_ + fileName;
}

std::string InstallDirectory::addSymlink(const std::string& fileName, const std::string& target) {
    std::filesystem::create_symlink(target, path_ + fileName);
    return path_ + fileName;
}

namespace {

// Keeps just the low byte of each unit, which is enough for the ASCII file names used in the
// tests.
std::string narrow(const SDChar* text) {
    std::string out;
    while (*text != 0) out += static_cast<char>(*text++);
    return out;
}

void watchProbed(void* listener, const SDChar* name, tavsd::internal::ProbeOutcome outcome, const char* detail) {
    static_cast<ScanWatch*>(listener)->files.push_back({narrow(name), outcome, detail ? detail : ""});
}
void watchJudged(void* listener, uint32_t index, const SDSchemaInfo&, tavsd::internal::SchemaRule rule) {
    static_cast<ScanWatch*>(listener)->judged.emplace_back(index, rule);
}
void watchFinished(void* listener, tavsd::internal::ProviderOutcome outcome) {
    static_cast<ScanWatch*>(listener)->finished.push_back(outcome);
}

}  // namespace

ScanWatch::ScanWatch() : observer_{this, watchProbed, watchJudged, watchFinished} {
    tavsd::internal::providerScanObserver = &observer_;
}

// Resets to null and not to an earlier observer, so only one watch may be alive at a time.
ScanWatch::~ScanWatch() { tavsd::internal::providerScanObserver = nullptr; }

const ScanWatch::File* ScanWatch::file(const std::string& name) const {
    for (const File& found : files) {
        if (found.name == name) return &found;
    }
    return nullptr;
}

namespace {

SYSLockTable* hostLockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return static_cast<SYSLockTable*>(address);
}

// The lock functions receive no context argument, so the original entries have to be kept where
// the spies can reach them.
SYSLockTable forwardTo;

void* spyCreate(const char* name) {
    ++LockSpy::creates;
    LockSpy::createdNames.emplace_back(name);
    // A refused call has already been counted and its name recorded, so tests can still see the
    // attempt.
    return LockSpy::refuseCreate ? nullptr : forwardTo.create(name);
}
void spyDestroy(void* lock) {
    ++LockSpy::destroys;
    LockSpy::destroyedHandles.push_back(lock);
    forwardTo.destroy(lock);
}
void spyLock(void* lock) {
    ++LockSpy::locks;
    LockSpy::lockedHandles.push_back(lock);
    forwardTo.lock(lock);
}
void spyUnlock(void* lock) {
    ++LockSpy::unlocks;
    forwardTo.unlock(lock);
}

}  // namespace

// The table is edited in place, so the host's own calls go through the spies. forwardTo must be
// filled before they are installed. The counters are reset here and not in the destructor, so they
// can still be read after the spy is gone.
LockSpy::LockSpy() : table_(hostLockTable()), saved_(*table_) {
    forwardTo = saved_;
    creates = destroys = locks = unlocks = 0;
    refuseCreate = false;
    createdNames.clear();
    destroyedHandles.clear();
    lockedHandles.clear();
    *table_ = SYSLockTable{spyCreate, spyDestroy, spyLock, spyUnlock};
}

// Restores the whole table, including entries that a remove function set to null.
LockSpy::~LockSpy() { *table_ = saved_; }

void LockSpy::removeCreate() { table_->create = nullptr; }
void LockSpy::removeLockAndUnlock() {
    table_->lock = nullptr;
    table_->unlock = nullptr;
}
void LockSpy::removeDestroy() { table_->destroy = nullptr; }

namespace {

Script scripts[ModuleCount];

template <int Which>
uint32_t scriptedCount() {
    ++scripts[Which].countCalls;
    // The hook runs before the count is read, so it can still change the answer.
    if (scripts[Which].onCount) scripts[Which].onCount();
    return scripts[Which].count;
}

template <int Which>
SDResult scriptedInfo(uint32_t index, SDSchemaInfo* info) {
    Script& script = scripts[Which];
    script.asked.push_back(index);
    // Past the end of the records, the caller's record is left as it was passed in.
    if (index < script.records.size()) *info = script.records[index];
    if (script.onInfo) script.onInfo(index);
    return SD_OK;
}

// Expands to one function pair per index, so that a run-time number can select a template
// instance. The number must lie in 0 to ModuleCount - 1.
template <int... Which>
Module moduleOf(int which, std::integer_sequence<int, Which...>) {
    constexpr SDGetSchemaCountFn counts[] = {scriptedCount<Which>...};
    constexpr SDGetSchemaInfoFn infos[] = {scriptedInfo<Which>...};
    return Module{counts[which], infos[which], scripts[which]};
}

}  // namespace

Module module(int which) { return moduleOf(which, std::make_integer_sequence<int, ModuleCount>{}); }

// A count of 3 with first 10 gives records 10, 11 and 12. Hooks and call logs already in the
// script are kept.
void scriptComplete(Script& script, uint32_t count, uint16_t first) {
    script.count = count;
    script.records.clear();
    for (uint32_t index = 0; index < count; ++index) {
        script.records.push_back(support::SchemaBuilder(static_cast<uint16_t>(first + index)));
    }
}

std::vector<void*> moduleLibraries() {
    std::vector<void*> libraries;
    if (tavsd::internal::Registry* registry = tavsd::internal::currentRegistry()) {
        for (uint32_t index = 0; index < registry->moduleCount; ++index) {
            libraries.push_back(registry->modules[index].entry.library);
        }
    }
    return libraries;
}

void RegistryTest::SetUp() {
    support::ProcessStateTest::SetUp();
    // Also drops hooks left by an earlier test, whose captured locals no longer exist.
    for (Script& script : scripts) script = Script{};
}

}  // namespace registry_test
