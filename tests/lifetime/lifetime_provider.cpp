// A provider module for the lifetime tests, in variants chosen by compile
// definitions:
//   (none)                       one schema, number 90, whose code-58 parser
//                                calls the hook the test set with
//                                ProviderSetHook, then answers SD_OK; its
//                                SDGetSchemaCount sleeps at a cancellation
//                                point on a thread that asked for it with
//                                ProviderSleepInCountOnThisThread
//   LIFETIME_FAULT_IN_CONSTRUCTOR   a constructor stores through null
//   LIFETIME_THROW_IN_CONSTRUCTOR   a constructor throws
//   LIFETIME_FAULT_IN_DESTRUCTOR    a destructor stores through null
//   LIFETIME_SLOW_CALLBACKS         schema number 95 instead, every callback
//                                   busy for a few microseconds, so that
//                                   calls are often inside provider code
//   LIFETIME_SLOW_DESTRUCTOR        a destructor that sleeps a millisecond,
//                                   so that a release spends its time inside
//                                   the dynamic loader
// Built without sanitizers: the faults are meant.
#include <time.h>

#include <stdexcept>

#include "schema_builder.h"

#define PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void (*hook)(void*) = nullptr;
void* hookArgument = nullptr;
// Set on a thread that is to be cancelled inside SDGetSchemaCount: the count
// stores 1 there, then sleeps until the thread is cancelled.
thread_local int* sleepingInCount = nullptr;

SDResult parseThroughHook(SDId, const SDChar*, void* value) {
    if (hook != nullptr) hook(hookArgument);
    if (value != nullptr) *static_cast<uint32_t*>(value) = 58;
    return SD_OK;
}

#ifdef LIFETIME_SLOW_CALLBACKS
constexpr uint16_t SchemaNumber = 95;

volatile int spinCount = 0;
void busy() {
    for (int spin = 0; spin < 4000; ++spin) spinCount = spin;
}
SDResult slowNodeInfo(SDId, void*) { return busy(), SDERR_NOTFOUND; }
SDResult slowName(SDId, const SDStringRef**) { return busy(), SDERR_NOTFOUND; }
SDResult slowElement(const SDChar*, SDId*) { return busy(), SDERR_NOTFOUND; }
SDResult slowAttribute(SDId, const SDChar*, SDId*) { return busy(), SDERR_NOTFOUND; }
SDResult slowFromString(SDId, const SDChar*, void*) { return busy(), SD_OK; }
SDResult slowToString(SDId, const void*, SDStringRef* out) {
    busy();
    out->length = 0;
    return SD_OK;
}
#else
constexpr uint16_t SchemaNumber = 90;
#endif

[[maybe_unused]] void storeThroughNull() {
    static int* volatile nowhere = nullptr;
    *nowhere = 1;
}

#if defined(LIFETIME_FAULT_IN_CONSTRUCTOR)
__attribute__((constructor)) void faultWhileLoading() { storeThroughNull(); }
#elif defined(LIFETIME_THROW_IN_CONSTRUCTOR)
struct Throws {
    Throws() { throw std::runtime_error("provider constructor"); }
} throws;
#elif defined(LIFETIME_FAULT_IN_DESTRUCTOR)
__attribute__((destructor)) void faultWhileUnloading() { storeThroughNull(); }
#elif defined(LIFETIME_SLOW_DESTRUCTOR)
__attribute__((destructor)) void sleepWhileUnloading() {
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
}
#endif

}  // namespace

PROVIDER_EXPORT void ProviderSetHook(void (*function)(void*), void* argument) {
    hook = function;
    hookArgument = argument;
}

PROVIDER_EXPORT void ProviderSleepInCountOnThisThread(int* entered) { sleepingInCount = entered; }

PROVIDER_EXPORT uint32_t SDGetSchemaCount(void) {
    if (int* entered = sleepingInCount) {
        sleepingInCount = nullptr;
        __atomic_store_n(entered, 1, __ATOMIC_RELEASE);
        for (;;) {
            timespec pause{0, 1000 * 1000};
            nanosleep(&pause, nullptr);  // a cancellation point
        }
    }
    return 1;
}

PROVIDER_EXPORT SDResult SDGetSchemaInfo(uint32_t, SDSchemaInfo* info) {
    support::SchemaBuilder schema(SchemaNumber);
    schema.fromString58(parseThroughHook);
#ifdef LIFETIME_SLOW_CALLBACKS
    schema.nodeInfo(slowNodeInfo)
        .nameFromId(slowName)
        .elementId(slowElement)
        .attributeId(slowAttribute)
        .fromString58(slowFromString)
        .fromString59(slowFromString)
        .toString58(slowToString)
        .toString59(slowToString);
#endif
    *info = schema;
    return SD_OK;
}
