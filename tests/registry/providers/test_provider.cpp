// A provider module for the registry tests, built in several variants by
// compile definitions:
//   PROVIDER_SCHEMAS=n, PROVIDER_FIRST=k  n complete schemas numbered k, k+1, ...
//   PROVIDER_BROKEN_RULES                  a complete schema numbered k, one
//                                          record per broken rule, a complete one numbered k+1
//   PROVIDER_COUNT_ONLY                    exports SDGetSchemaCount alone
//   PROVIDER_FAULT_AT=i                    entry point faults: -1 in SDGetSchemaCount,
//                                          else in SDGetSchemaInfo for index i
//   PROVIDER_FAULT_THROWS                  the fault is a thrown C++ exception
//                                          instead of a store through null
//   PROVIDER_HOOK                          exports ProviderSetHook: SDGetSchemaCount
//                                          calls the hook it was given first
//   PROVIDER_RECORDS_DIRECTORY             exports ProviderLoadedIn: the current
//                                          directory while its constructor ran
// Built without sanitizers: the faults are meant.
#include <stdexcept>

#include "schema_builder.h"

#define PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#ifndef PROVIDER_FIRST
#define PROVIDER_FIRST 1
#endif
#ifndef PROVIDER_SCHEMAS
#define PROVIDER_SCHEMAS 1
#endif

[[maybe_unused]] void fault() {
#ifdef PROVIDER_FAULT_THROWS
    throw std::runtime_error("provider failure");
#else
    static int* volatile nowhere = nullptr;
    *nowhere = 1;
#endif
}

}  // namespace

#ifdef PROVIDER_HOOK
namespace {
void (*hook)() = nullptr;
}
PROVIDER_EXPORT void ProviderSetHook(void (*given)()) { hook = given; }
#endif

#ifdef PROVIDER_RECORDS_DIRECTORY
#include <unistd.h>
namespace {
char loadedIn[4096];
__attribute__((constructor)) void recordDirectory() {
    if (getcwd(loadedIn, sizeof loadedIn) == nullptr) loadedIn[0] = 0;
}
}  // namespace
PROVIDER_EXPORT const char* ProviderLoadedIn() { return loadedIn; }
#endif

PROVIDER_EXPORT uint32_t SDGetSchemaCount(void) {
#ifdef PROVIDER_HOOK
    if (hook != nullptr) hook();
#endif
#if defined(PROVIDER_FAULT_AT)
    if (PROVIDER_FAULT_AT == -1) fault();
#endif
#ifdef PROVIDER_BROKEN_RULES
    return support::BrokenRuleCount + 2;
#else
    return PROVIDER_SCHEMAS;
#endif
}

#ifndef PROVIDER_COUNT_ONLY
PROVIDER_EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
#if defined(PROVIDER_FAULT_AT)
    if (static_cast<int>(index) == PROVIDER_FAULT_AT) fault();
#endif
#ifdef PROVIDER_BROKEN_RULES
    if (index == 0) {
        *info = support::SchemaBuilder(PROVIDER_FIRST);
    } else if (index <= support::BrokenRuleCount) {
        *info = support::SchemaBuilder(static_cast<uint16_t>(PROVIDER_FIRST + 1 + index))
                    .breaking(static_cast<support::BrokenRule>(index - 1));
    } else {
        *info = support::SchemaBuilder(PROVIDER_FIRST + 1);
    }
#else
    *info = support::SchemaBuilder(static_cast<uint16_t>(PROVIDER_FIRST + index));
#endif
    return SD_OK;
}
#endif
