// Test schemas registered in-process, callbacks that record what they
// receive, and a fixture that brings the registry up over an empty install
// folder and checks that every test leaves the process as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "process_state.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"
#include "test_text.h"

namespace contexttest {

// Module slots: each slot is a distinct pair of entry points serving the
// schemas stored for it, so several modules can be registered at once.
inline constexpr int kModuleSlots = 32;

// What the last schema callback received.
struct RecordedCall {
    const char* slot = nullptr;  // name of the callback slot
    SDId id = 0;
    const void* first = nullptr;   // name or text, or the output/value pointer
    const void* second = nullptr;  // the value or output pointer where there is one
};

extern constinit thread_local RecordedCall lastCall;
// What the recording callbacks return, and the id that name-to-id callbacks
// store (also when they report a failure).
extern constinit thread_local SDResult callbackResult;
extern constinit thread_local SDId returnedId;

// A record that passes the registry's rules, with every callback slot set
// to a recording callback and nodeFactory words 0x1111 and 0x2222.
SDSchemaInfo makeSchema(uint16_t number, std::u16string_view uri, std::u16string_view prefix = u"t",
                        std::u16string_view dtd = u"");

// Points TAVSD_INSTALL_DIR at an empty temporary folder (made once).
void useEmptyInstallDir();

SDResult registerModule(int slot, std::vector<SDSchemaInfo> schemas);
SDResult deregisterModule(int slot);

// Brings the registry up (SDInit) and down again; deregisters the modules a
// test registered; checks the process state as ProcessStateTest does.
class RegistryTest : public support::ProcessStateTest {
protected:
    void SetUp() override;
    void TearDown() override;
    SDResult registerSlot(int slot, std::vector<SDSchemaInfo> schemas);
    SDResult deregisterSlot(int slot);

private:
    std::vector<int> registered_;
};

// A context that is destroyed with the scope.
class Context {
public:
    Context();
    ~Context() { SDDestroy(context_); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    SDContext* get() const { return context_; }
    operator SDContext*() const { return context_; }
    SDContext* operator->() const { return context_; }

private:
    SDContext* context_ = nullptr;
};

// The URI at `ns`, or the failure code as text.
std::u16string uriAt(SDContext* context, uint16_t ns);
// The index that SDGetNamespaceId gives, or -(result code).
int namespaceIdOf(SDContext* context, std::u16string_view uri);

using support::narrow;

}  // namespace contexttest
