// Provider faults of every kind in every provider entry point, inside each
// locked operation that calls it (the first SDInit's load, SDRegisterModule):
// the operation's result, the code SNTranslateException receives, what the
// registry keeps, a free lock and a live process. Schema callbacks run in
// queries and conversions, outside any guard: their faults end the process,
// shown in a child.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_state.h"
#include "registry/registry.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace {

using support::isLoaded;
using support::lockIsFree;
using support::schemaNumbers;

const std::string providerDir = FAULT_PROVIDER_DIR;
const std::string faultingProvider = providerDir + "/libsdfault.so";
const std::string goodProvider = providerDir + "/libsdgood.so";
const std::string registeredModule = providerDir + "/module_fault.so";

struct FaultKind {
    const char* name;
    uint32_t code;
};
const FaultKind faultKinds[] = {
    {"segv", HOST_EXCEPTION_ACCESS_VIOLATION},
    {"fpe", HOST_EXCEPTION_INT_DIVIDE_BY_ZERO},
    {"ill", HOST_EXCEPTION_ILLEGAL_INSTRUCTION},
    {"bus", HOST_EXCEPTION_IN_PAGE_ERROR},
    {"throw", HOST_EXCEPTION_CPP},
};

// The provider entry points, and the numbers of the records that a provider
// (numbered from `first`) has handed over when the fault comes.
struct EntryPoint {
    const char* name;
    int recordsBefore;
};
const EntryPoint entryPoints[] = {{"count", 0}, {"info0", 0}, {"info1", 1}};

void PrintTo(const FaultKind& kind, std::ostream* out) { *out << kind.name; }
void PrintTo(const EntryPoint& entry, std::ostream* out) { *out << entry.name; }

// Asks the named module to fault at `at` with `kind` while it lives.
class FaultRequest {
public:
    FaultRequest(const char* module, const char* at, const char* kind) {
        setenv("TAVSD_FAULT_NAME", module, 1);
        setenv("TAVSD_FAULT_AT", at, 1);
        setenv("TAVSD_FAULT_KIND", kind, 1);
    }
    ~FaultRequest() {
        unsetenv("TAVSD_FAULT_NAME");
        unsetenv("TAVSD_FAULT_AT");
        unsetenv("TAVSD_FAULT_KIND");
    }
    FaultRequest(const FaultRequest&) = delete;
    FaultRequest& operator=(const FaultRequest&) = delete;
};

// Each test starts and ends with no registry, the providers of
// FAULT_PROVIDER_DIR to scan, and no memory held.
class FaultMatrix : public support::ProviderFolderTest {
protected:
    FaultMatrix() : ProviderFolderTest(providerDir, {"libsdfault.so", "libsdgood.so"}) {}

    // Checks that exactly one fault reached SNTranslateException since the
    // count `before`, with `code`.
    static void ExpectTranslated(uint64_t before, uint32_t code) {
        uint32_t last = 0;
        EXPECT_EQ(HostTranslatedExceptionCount(&last), before + 1);
        EXPECT_EQ(last, code);
    }
};

// ---- Entry points, inside the locked operations ---------------------------------

using EntryPointCase = std::tuple<EntryPoint, FaultKind>;

class EntryPointFault : public FaultMatrix, public ::testing::WithParamInterface<EntryPointCase> {};

std::string CaseName(const ::testing::TestParamInfo<EntryPointCase>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// A provider that faults during the first load is passed over like a file
// that cannot be loaded: its library released, the records it gave in that
// call removed, and the load goes on; SDInit counts and reports SD_OK.
TEST_P(EntryPointFault, FirstInitPassesTheProviderOver) {
    const auto& [entry, kind] = GetParam();
    const uint64_t translated = HostTranslatedExceptionCount(nullptr);
    {
        FaultRequest request("fault", entry.name, kind.name);
        ASSERT_EQ(SDInit(), SD_OK);
    }
    ExpectTranslated(translated, kind.code);
    EXPECT_EQ(tavsd::internal::currentRegistry()->refCount, 1);
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{20, 21, 22}));
    EXPECT_FALSE(isLoaded(faultingProvider));
    EXPECT_TRUE(isLoaded(goodProvider));
    EXPECT_TRUE(lockIsFree());

    SDContext* context = nullptr;
    ASSERT_EQ(SDCreate(&context), SD_OK);
    uint32_t count = 0;
    EXPECT_EQ(SDGetElementCount(context, 21, &count), SD_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(SDGetElementCount(context, 10, &count), SDERR_NOTFOUND);
    SDDestroy(context);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

// A fault during SDRegisterModule keeps what was appended before it: the
// module's entry and the records it had handed over. The result is SD_OK.
TEST_P(EntryPointFault, RegistrationKeepsWhatWasAppended) {
    const auto& [entry, kind] = GetParam();
    ASSERT_EQ(SDInit(), SD_OK);
    const std::vector<uint16_t> loaded = schemaNumbers();
    ASSERT_EQ(loaded, (std::vector<uint16_t>{10, 11, 12, 20, 21, 22}));
    const uint32_t modules = tavsd::internal::currentRegistry()->moduleCount;

    void* library = dlopen(registeredModule.c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto count = reinterpret_cast<SDGetSchemaCountFn>(dlsym(library, "SDGetSchemaCount"));
    auto info = reinterpret_cast<SDGetSchemaInfoFn>(dlsym(library, "SDGetSchemaInfo"));
    const uint64_t translated = HostTranslatedExceptionCount(nullptr);
    {
        FaultRequest request("module", entry.name, kind.name);
        EXPECT_EQ(SDRegisterModule(count, info), SD_OK);
    }
    ExpectTranslated(translated, kind.code);
    std::vector<uint16_t> expected = loaded;
    if (entry.recordsBefore == 1) expected.push_back(30);
    EXPECT_EQ(schemaNumbers(), expected);
    EXPECT_EQ(tavsd::internal::currentRegistry()->moduleCount, modules + 1);
    EXPECT_TRUE(lockIsFree());

    // The entry that stayed leaves with its records; the rest is as before.
    EXPECT_EQ(SDDeRegisterModule(count, info), SD_OK);
    EXPECT_EQ(schemaNumbers(), loaded);
    EXPECT_EQ(SDDeInit(), SD_OK);
    dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, EntryPointFault,
                         ::testing::Combine(::testing::ValuesIn(entryPoints), ::testing::ValuesIn(faultKinds)),
                         CaseName);

// SDDeRegisterModule removes a module by its entry points alone and never
// calls them, so a module that would fault leaves quietly.
TEST_F(FaultMatrix, DeregistrationCallsNoModuleCode) {
    ASSERT_EQ(SDInit(), SD_OK);
    void* library = dlopen(registeredModule.c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto count = reinterpret_cast<SDGetSchemaCountFn>(dlsym(library, "SDGetSchemaCount"));
    auto info = reinterpret_cast<SDGetSchemaInfoFn>(dlsym(library, "SDGetSchemaInfo"));
    ASSERT_EQ(SDRegisterModule(count, info), SD_OK);
    const uint64_t translated = HostTranslatedExceptionCount(nullptr);
    for (const char* at : {"count", "info0"}) {
        FaultRequest request("module", at, "segv");
        EXPECT_EQ(SDDeRegisterModule(count, info), at[0] == 'c' ? SD_OK : SDERR_NOTFOUND);
    }
    EXPECT_EQ(HostTranslatedExceptionCount(nullptr), translated);
    EXPECT_EQ(schemaNumbers(), (std::vector<uint16_t>{10, 11, 12, 20, 21, 22}));
    EXPECT_EQ(SDDeInit(), SD_OK);
    dlclose(library);
}

// ---- Schema callbacks, outside every guard -------------------------------------------

// One schema callback and the query or conversion that calls it, on the
// record numbered 10 (context index 10).
struct Callback {
    const char* name;
    SDResult (*call)(SDContext* context);
};

constexpr SDId kIndex10 = 10u << 14;

const Callback callbacks[] = {
    {"nodeInfo",
     [](SDContext* c) {
         char node[8];
         return SDGetNodeInfo(c, kIndex10 | 1, node);
     }},
    {"nameFromId",
     [](SDContext* c) {
         const SDStringRef* name = nullptr;
         return SDGetNameFromId(c, kIndex10 | 1, &name);
     }},
    {"elementId",
     [](SDContext* c) {
         SDId id = 0;
         return SDGetElementIdFromName(c, 10, u"e", &id);
     }},
    {"attributeId",
     [](SDContext* c) {
         SDId id = 0;
         return SDGetAttributeIdFromName(c, 10, 1, u"a", &id);
     }},
    {"from58",
     [](SDContext* c) {
         char value[8];
         return SDAttributeFromString(c, (58u << 26) | kIndex10, u"v", value);
     }},
    {"from59",
     [](SDContext* c) {
         char value[8];
         return SDAttributeFromString(c, (59u << 26) | kIndex10, u"v", value);
     }},
    {"to58",
     [](SDContext* c) {
         SDStringRef out{0, nullptr};
         return SDAttributeToString(c, (58u << 26) | kIndex10, &out, &out);
     }},
    {"to59",
     [](SDContext* c) {
         SDStringRef out{0, nullptr};
         return SDAttributeToString(c, (59u << 26) | kIndex10, &out, &out);
     }},
};

void PrintTo(const Callback& callback, std::ostream* out) { *out << callback.name; }

using CallbackCase = std::tuple<Callback, FaultKind>;

class CallbackFault : public FaultMatrix, public ::testing::WithParamInterface<CallbackCase> {};

std::string CallbackCaseName(const ::testing::TestParamInfo<CallbackCase>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Queries and conversions take no lock and no guard: a fault in the schema's
// callback is the host process's, as if tavsd were not there. A hardware
// fault ends the process (shown in a child); a C++ exception reaches the
// caller as the callback threw it. The call works when nothing faults.
TEST_P(CallbackFault, IsNotCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto& [callback, kind] = GetParam();
    ASSERT_EQ(SDInit(), SD_OK);
    SDContext* context = nullptr;
    ASSERT_EQ(SDCreate(&context), SD_OK);
    EXPECT_EQ(callback.call(context), SD_OK);
    const uint64_t translated = HostTranslatedExceptionCount(nullptr);
    if (kind.code == HOST_EXCEPTION_CPP) {
        FaultRequest request("fault", callback.name, kind.name);
        EXPECT_THROW(callback.call(context), std::runtime_error);
    } else {
        EXPECT_DEATH(
            {
                FaultRequest request("fault", callback.name, kind.name);
                callback.call(context);
            },
            "");
    }
    EXPECT_EQ(HostTranslatedExceptionCount(nullptr), translated);
    EXPECT_EQ(callback.call(context), SD_OK);
    SDDestroy(context);
    EXPECT_EQ(SDDeInit(), SD_OK);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, CallbackFault,
                         ::testing::Combine(::testing::ValuesIn(callbacks), ::testing::ValuesIn(faultKinds)),
                         CallbackCaseName);

}  // namespace
