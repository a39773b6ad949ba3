// fork made from inside the library's calls: from a code-58 callback, the
// child keeps the forking thread's mark until the callback returns there;
// from a provider's entry point, under the guard and the registry lock, the
// child returns into both and finishes the operation. Either child can then
// release the module; each runs in a child of the test with a time limit.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "registry/callback_marks.h"
#include "registry_fixture.h"
#include "schema_builder.h"

namespace registry_test {
namespace {

using lifetime_test::runInChild;

constexpr uint16_t ModuleSchemaNumber = 99;

// Set by the fork inside the call: 0 in the forked child, which returns
// from the call like its parent.
pid_t forkedChild = -1;

// 0 when the forked process's child ended cleanly.
int reapForked() {
    int status = 0;
    if (forkedChild <= 0 || waitpid(forkedChild, &status, 0) != forkedChild) return 20;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 21;
}

SDResult forkingParse(SDId, const SDChar*, void*) {
    forkedChild = fork();
    return SD_OK;
}
uint32_t oneSchema() { return 1; }
SDResult forkingParseInfo(uint32_t, SDSchemaInfo* info) {
    *info = support::SchemaBuilder(ModuleSchemaNumber).fromString58(forkingParse);
    return SD_OK;
}
SDResult forkingInfo(uint32_t, SDSchemaInfo* info) {
    forkedChild = fork();
    *info = support::SchemaBuilder(ModuleSchemaNumber);
    return SD_OK;
}

SDContext* context = nullptr;
uint16_t moduleIndex = 0;

SDResult convert() {
    uint32_t value = 0;
    return SDAttributeFromString(context, SDId{58} << 26 | SDId{moduleIndex} << 14 | 1u, u"x", &value);
}

// After the callback has returned: no mark is left, the module can go.
int releaseAfterTheCallback() {
    if (tavsd::internal::callbackDepth() != 0) return 2;
    if (SDDeRegisterModule(oneSchema, forkingParseInfo) != SD_OK) return 3;
    SDDestroy(context);
    SDDeInit();
    return 0;
}

int forkInsideACallback() {
    if (SDInit() != SD_OK || SDRegisterModule(oneSchema, forkingParseInfo) != SD_OK) return 10;
    if (SDCreate(&context) != SD_OK) return 11;
    const std::u16string uri = support::testUri(ModuleSchemaNumber);
    if (SDGetNamespaceId(context, uri.c_str(), &moduleIndex) != SD_OK) return 12;
    if (convert() != SD_OK) return forkedChild == 0 ? 30 : 13;
    if (forkedChild == 0) return releaseAfterTheCallback();
    const int forked = reapForked();
    return forked != 0 ? forked : releaseAfterTheCallback();
}

int forkInsideAnEntryPoint() {
    if (SDInit() != SD_OK) return 10;
    forkedChild = -1;
    const SDResult registered = SDRegisterModule(oneSchema, forkingInfo);
    const bool inChild = forkedChild == 0;
    // Both processes return here from the registration, lock given back.
    if (registered != SD_OK) return 2;
    SDContext* other = nullptr;
    if (SDCreate(&other) != SD_OK) return 3;
    SDDestroy(other);
    if (SDDeRegisterModule(oneSchema, forkingInfo) != SD_OK) return 4;
    SDDeInit();
    if (inChild) return 0;
    return reapForked();
}

using ForkInsideTest = RegistryTest;

TEST_F(ForkInsideTest, ForkFromACallback) {
    const auto end = runInChild(forkInsideACallback);
    EXPECT_TRUE(end.clean()) << end.describe();
}

TEST_F(ForkInsideTest, ForkFromAnEntryPointUnderTheGuard) {
    const auto end = runInChild(forkInsideAnEntryPoint);
    EXPECT_TRUE(end.clean()) << end.describe();
}

}  // namespace
}  // namespace registry_test
