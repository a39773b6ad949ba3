// A provider module that faults on request, for the fault matrix (and, with
// FAULT_NEVER, a well-behaved one for the out-of-memory sweep). Built without
// sanitizer instrumentation: the faults are the point.
//
// Build definitions: SCHEMAS (how many, default 3), FIRST (number of the
// first; the others follow), FAULT_NEVER (ignore the request).
//
// The request is read from the environment on every call, so the test can
// change it between operations of one process:
//   TAVSD_FAULT_AT    the entry point or callback that faults: count, info0,
//                     info1 (SDGetSchemaInfo for that index), nodeInfo,
//                     nameFromId, elementId, attributeId, from58, from59,
//                     to58, to59
//   TAVSD_FAULT_KIND  segv (store through null), fpe (integer divide by
//                     zero), ill (illegal instruction), bus (read of a
//                     mapped page past the end of its file), throw (a C++
//                     exception)
//   TAVSD_FAULT_NAME  only a module built with this NAME faults
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "schema_builder.h"

#define PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef SCHEMAS
#define SCHEMAS 3
#endif
#ifndef FIRST
#define FIRST 10
#endif
#ifndef NAME
#define NAME "fault"
#endif

namespace {

// Read through volatile so that the compiler cannot see the fault coming
// and turn it into a trap of its own.
[[maybe_unused]] int* volatile nowhere = nullptr;
[[maybe_unused]] volatile int one = 1;
[[maybe_unused]] volatile int zero = 0;
[[maybe_unused]] volatile char sink;

// A page mapped from a file that is then cut to nothing: reading it raises
// SIGBUS. Made once; the fault leaves nothing to clean up.
[[maybe_unused]] volatile char* BusPage() {
    static volatile char* page = [] {
        char path[] = "/tmp/tavsd-fault-bus-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) std::abort();
        unlink(path);
        if (ftruncate(fd, 4096) != 0) std::abort();
        void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) std::abort();
        if (ftruncate(fd, 0) != 0) std::abort();
        close(fd);
        return static_cast<volatile char*>(mapped);
    }();
    return page;
}

[[gnu::noinline]] void FaultIfAsked(const char* where) {
#ifdef FAULT_NEVER
    (void)where;
#else
    const char* at = std::getenv("TAVSD_FAULT_AT");
    const char* kind = std::getenv("TAVSD_FAULT_KIND");
    const char* name = std::getenv("TAVSD_FAULT_NAME");
    if (at == nullptr || kind == nullptr || std::strcmp(at, where) != 0) return;
    if (name != nullptr && std::strcmp(name, NAME) != 0) return;
    if (std::strcmp(kind, "segv") == 0) *nowhere = 1;
    if (std::strcmp(kind, "fpe") == 0) sink = static_cast<char>(one / zero);
    if (std::strcmp(kind, "ill") == 0) __builtin_trap();
    if (std::strcmp(kind, "bus") == 0) sink = BusPage()[0];
    if (std::strcmp(kind, "throw") == 0) throw std::runtime_error("provider fault");
#endif
}

const SDStringRef kName = {4, const_cast<SDChar*>(u"name")};

SDResult NodeInfo(SDId, void*) { return FaultIfAsked("nodeInfo"), SD_OK; }
SDResult NameFromId(SDId, const SDStringRef** name) {
    FaultIfAsked("nameFromId");
    *name = &kName;
    return SD_OK;
}
SDResult ElementId(const SDChar*, SDId* id) {
    FaultIfAsked("elementId");
    if (id != nullptr) *id = 1;
    return SD_OK;
}
SDResult AttributeId(SDId, const SDChar*, SDId* id) {
    FaultIfAsked("attributeId");
    if (id != nullptr) *id = 2;
    return SD_OK;
}
SDResult From58(SDId, const SDChar*, void*) { return FaultIfAsked("from58"), SD_OK; }
SDResult From59(SDId, const SDChar*, void*) { return FaultIfAsked("from59"), SD_OK; }
SDResult To58(SDId, const void*, SDStringRef*) { return FaultIfAsked("to58"), SD_OK; }
SDResult To59(SDId, const void*, SDStringRef*) { return FaultIfAsked("to59"), SD_OK; }

}  // namespace

PROVIDER_EXPORT uint32_t SDGetSchemaCount(void) {
    FaultIfAsked("count");
    return SCHEMAS;
}

// Schema k is numbered FIRST + k, with the URI "urn:tavsd:<NAME>:<k>".
PROVIDER_EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    if (index == 0) FaultIfAsked("info0");
    if (index == 1) FaultIfAsked("info1");
    *info = support::SchemaBuilder(static_cast<uint16_t>(FIRST + index))
                .uri("urn:tavsd:" NAME ":", index)
                .dtd(u"")
                .prefix(u"p")
                .nodeInfo(NodeInfo)
                .nameFromId(NameFromId)
                .elementId(ElementId)
                .attributeId(AttributeId)
                .fromString58(From58)
                .fromString59(From59)
                .toString58(To58)
                .toString59(To59)
                .elementCount(index);
    return SD_OK;
}
