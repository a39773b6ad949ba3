// A callback nested in a guarded entry point: module B's SDGetSchemaInfo,
// asked under SDRegisterModule's guard, converts a value of module A through
// a context, and A's code-58 parser faults or throws. The guard takes it and
// B's load ends there; the thread's callback marks are back as they were
// when the guard began, so that deregistering A on another thread does not
// wait for ever. Each case runs in a child with a time limit.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "child_process.h"
#include "registry/callback_marks.h"
#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

using lifetime_test::runInChild;

constexpr uint16_t NumberA = 97;
constexpr uint16_t NumberB = 98;

enum class Failure { Fault, Exception };
Failure failure = Failure::Fault;

// The fault is meant: no sanitizer may take it first.
__attribute__((no_sanitize("address", "undefined"))) SDResult failingParse(SDId, const SDChar*, void*) {
    if (failure == Failure::Exception) throw std::runtime_error("module A");
    static int* volatile nowhere = nullptr;
    *nowhere = 1;
    return SD_OK;
}
uint32_t oneSchema() { return 1; }
SDResult infoA(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(NumberA).fromString58(failingParse);
    return SD_OK;
}

SDContext* contextA = nullptr;
uint16_t indexA = 0;

// B asks A to parse while it gives its record.
SDResult infoB(uint32_t, SDSchemaInfo* info) {
    uint32_t value = 0;
    SDAttributeFromString(contextA, SDId{58} << 26 | SDId{indexA} << 14 | 1u, u"x", &value);
    *info = support::SchemaBuilder(NumberB);
    return SD_OK;
}

// 0 when A can be deregistered on another thread after B's load failed.
int deregisterAfterTheNestedFailure() {
    if (SDInit() != SD_OK || SDRegisterModule(oneSchema, infoA) != SD_OK) return 10;
    if (SDCreate(&contextA) != SD_OK) return 11;
    const std::u16string uri = support::testUri(NumberA);
    if (SDGetNamespaceId(contextA, uri.c_str(), &indexA) != SD_OK) return 12;

    SDRegisterModule(oneSchema, infoB);  // B joins with no record: its entry point failed
    const std::vector<uint16_t> numbers = schemaNumbers();
    if (std::find(numbers.begin(), numbers.end(), NumberB) != numbers.end()) return 2;
    const tavsd::internal::ThreadMarks* marks = tavsd::internal::currentThreadMarks;
    if (marks != nullptr && (marks->depth != 0 || marks->running[0].load() != 0)) return 3;

    SDResult deregistered = -1;
    std::thread([&] { deregistered = SDDeRegisterModule(oneSchema, infoA); }).join();
    if (deregistered != SD_OK) return 4;
    SDDestroy(contextA);
    SDDeRegisterModule(oneSchema, infoB);
    SDDeInit();
    return 0;
}

class NestedFailureTest : public RegistryTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(NestedFailureTest, TheGuardLeavesTheMarksAsItFoundThem) {
    failure = GetParam();
    const auto end = runInChild(deregisterAfterTheNestedFailure);
    EXPECT_TRUE(end.clean()) << end.describe();
}

std::string nameOf(const ::testing::TestParamInfo<Failure>& which) {
    return which.param == Failure::Fault ? "Fault" : "Exception";
}

INSTANTIATE_TEST_SUITE_P(Failures, NestedFailureTest, ::testing::Values(Failure::Fault, Failure::Exception), nameOf);

}  // namespace
}  // namespace registry_test
