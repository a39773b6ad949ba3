// What every test that touches the registry must leave as it found it: no
// registry, the host heap holding the blocks it held, the registry lock free
// and no provider library mapped that was not mapped before. The helpers
// that observe it serve the tests' own checks too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace support {

// True when the library at `path` is loaded in this process.
bool isLoaded(const std::string& path);
// The namespace numbers of the registry's schema table, in table order
// (none without a registry).
std::vector<uint16_t> schemaNumbers();
// True when a locked operation on another thread finishes within the wait;
// a thread stuck behind a lock left held is left behind, not waited for.
bool lockIsFree();
// The files of the shared objects mapped now.
std::set<std::string> mappedObjects();

// The process state at the start of a test, checked again at its end. The
// end is checked in the process that started the test only: a forked child
// that runs on into a test's scope has state of its own.
class ProcessState {
public:
    // Fails the test when a registry is already there.
    void begin();
    // Takes down what the test left (a registry, a heap failure asked for),
    // then checks each part of the state.
    void end();
    int64_t blocksAtStart() const { return blocks_; }

private:
    pid_t process_ = 0;
    int64_t blocks_ = 0;
    std::set<std::string> objects_;
};

// A fixture that wraps every test in a ProcessState.
class ProcessStateTest : public ::testing::Test {
protected:
    void SetUp() override { state_.begin(); }
    void TearDown() override { state_.end(); }
    int64_t blocksAtStart() const { return state_.blocksAtStart(); }

private:
    ProcessState state_;
};

// The process-state fixture over a folder of built provider modules that the
// first SDInit scans (every libsd*.so in it). At the end each counted SDInit
// is undone, and none of the folder's `providers` may still be loaded.
class ProviderFolderTest : public ProcessStateTest {
protected:
    ProviderFolderTest(std::string folder, std::vector<std::string> providers)
        : folder_(std::move(folder)), providers_(std::move(providers)) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string folder_;
    std::vector<std::string> providers_;
};

}  // namespace support
