// Context rows: SDGetNamespaceId of URIs a context already holds, in
// contexts of 65, 1000 and 4095 entries, SDCreate with 0, 100 and 4000
// registered schemas, and the calls that reach a schema's callbacks (the
// queries and codes 58 and 59) on 1 and 8 threads, each with a context of its
// own. The schemas come from a module registered in-process
// over an empty install folder; each benchmark registers what it needs and
// takes it away again.
#include <stdlib.h>

#include <string>
#include <vector>

#include "harness.h"
#include "tavsd/tavsd.h"

namespace bench {
namespace {

SDResult noNodeInfo(SDId, void*) { return SDERR_NOTFOUND; }
SDResult noName(SDId, const SDStringRef**) { return SDERR_NOTFOUND; }
SDResult noElement(const SDChar*, SDId*) { return SDERR_NOTFOUND; }
SDResult noAttribute(SDId, const SDChar*, SDId*) { return SDERR_NOTFOUND; }
SDResult noFromString(SDId, const SDChar*, void*) { return SD_OK; }
SDResult noToString(SDId, const void*, SDStringRef*) { return SD_OK; }

std::u16string uriOf(uint32_t serial) {
    const std::string text = "http://schemas.example.org/product/" + std::to_string(serial) + "/2024/model";
    return std::u16string(text.begin(), text.end());
}

SDSchemaInfo schemaOf(uint16_t number, uint32_t serial) {
    SDSchemaInfo info{};
    info.namespaceNumber = number;
    const std::u16string uri = uriOf(serial);
    uri.copy(info.uri, 255);
    info.uriLength = static_cast<uint16_t>(uri.size());
    info.prefix[0] = u'p';
    info.prefixLength = 1;
    info.getNodeInfo = noNodeInfo;
    info.nodeFactory[0] = info.nodeFactory[1] = reinterpret_cast<void*>(&schemaOf);
    info.getNameFromId = noName;
    info.getElementIdFromName = noElement;
    info.getAttributeIdFromName = noAttribute;
    info.attributeFromString58 = info.attributeFromString59 = noFromString;
    info.attributeToString58 = info.attributeToString59 = noToString;
    info.elementCount = 20;
    return info;
}

// The module's schemas: while registered, SDGetSchemaCount answers their
// number.
std::vector<SDSchemaInfo> moduleSchemas;
uint32_t schemaCount() { return static_cast<uint32_t>(moduleSchemas.size()); }
SDResult schemaInfo(uint32_t index, SDSchemaInfo* info) {
    *info = moduleSchemas[index];
    return SD_OK;
}

// The registry, over an empty install folder, for the whole run.
bool registryUp() {
    static const bool up = [] {
        static char folder[] = "/tmp/tavsd-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) return false;
        setenv("TAVSD_INSTALL_DIR", (std::string(folder) + "/").c_str(), 1);
        return SDInit() == SD_OK;
    }();
    return up;
}

// Registers `schemas` for the life of the object.
class Registration {
public:
    explicit Registration(std::vector<SDSchemaInfo> schemas) {
        moduleSchemas = std::move(schemas);
        ok_ = registryUp() && SDRegisterModule(schemaCount, schemaInfo) == SD_OK;
    }
    ~Registration() {
        if (ok_) SDDeRegisterModule(schemaCount, schemaInfo);
        moduleSchemas.clear();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Numbers 1 to 64 but the two built-in ones (so that the 65 first entries
// hold 64 URIs), then numbers from 65 on for the entries appended later.
std::vector<SDSchemaInfo> lookupSchemas() {
    std::vector<SDSchemaInfo> schemas;
    uint32_t serial = 0;
    for (uint16_t number = 1; number <= 64; ++number) {
        if (number != 2 && number != 4) schemas.push_back(schemaOf(number, serial++));
    }
    for (uint16_t number = 65; schemas.size() < 62 + 4030; ++number) schemas.push_back(schemaOf(number, serial++));
    return schemas;
}

void namespaceLookup(benchmark::State& state, uint32_t entries) {
    Registration registration(lookupSchemas());
    SDContext* context = nullptr;
    if (!registration.ok() || SDCreate(&context) != SD_OK) {
        state.SkipWithError("no registry or context");
        return;
    }
    // Grow the table to `entries` by asking for the later schemas' URIs.
    uint32_t serial = 62;
    uint16_t index = 0;
    for (uint32_t count = 65; count < entries; ++count) {
        if (SDGetNamespaceId(context, uriOf(serial++).c_str(), &index) != SD_OK || index != count) {
            state.SkipWithError("append failed");
            SDDestroy(context);
            return;
        }
    }
    // Lookups of URIs the context holds, in random order, each from a copy
    // of its own as a document would hand them over. They are read back
    // from the context: another row's module (the callbacks') may hold a
    // number of this registration, and a URI that the context lacks would
    // be appended, which a full table refuses.
    std::vector<std::u16string> held;
    for (uint32_t at = 0; at < entries; ++at) {
        SDChar uri[256];
        uint32_t capacity = 256;
        if (SDGetNamespaceUri(context, static_cast<uint16_t>(at), uri, &capacity) == SD_OK && capacity > 0) {
            held.emplace_back(uri, capacity);
        }
    }
    std::vector<std::u16string> asked;
    uint64_t random = 0x5EED;
    for (int i = 0; i < 4096; ++i) {
        random = random * 6364136223846793005u + 1442695040888963407u;
        asked.push_back(held[(random >> 33) % held.size()]);
    }
    for (const auto& uri : asked) {
        if (SDGetNamespaceId(context, uri.c_str(), &index) != SD_OK) {
            state.SkipWithError("a held URI was not found");
            SDDestroy(context);
            return;
        }
    }
    passes(state, asked.size(), [&](std::size_t i) {
        benchmark::DoNotOptimize(SDGetNamespaceId(context, asked[i].c_str(), &index));
        benchmark::DoNotOptimize(index);
    });
    SDDestroy(context);
}

void contextCreation(benchmark::State& state, uint32_t schemas) {
    std::vector<SDSchemaInfo> records;
    for (uint32_t i = 0; i < schemas; ++i) records.push_back(schemaOf(static_cast<uint16_t>(65 + i), i));
    Registration registration(std::move(records));
    if (!registration.ok()) {
        state.SkipWithError("no registry");
        return;
    }
    passes(state, 1, [&](std::size_t) {
        SDContext* context = nullptr;
        benchmark::DoNotOptimize(SDCreate(&context));
        SDDestroy(context);
    });
}

// The schema whose callbacks the callback rows reach; number 12, so entry 12
// of every context.
SDResult nameOf(SDId, const SDStringRef** name) {
    static SDChar text[] = u"swatch";
    static const SDStringRef ref{6, text};
    *name = &ref;
    return SD_OK;
}
SDResult elementOf(const SDChar*, SDId* id) {
    if (id != nullptr) *id = 2;
    return SD_OK;
}
SDResult parse58(SDId, const SDChar* text, void* value) {
    *static_cast<uint32_t*>(value) = text[0];
    return SD_OK;
}
SDResult format59(SDId, const void* value, SDStringRef* out) {
    out->text[0] = static_cast<SDChar>(*static_cast<const uint32_t*>(value));
    out->length = 1;
    return SD_OK;
}

// A module of its own, registered once for the whole run, so that the rows
// that register and deregister `moduleSchemas` leave it alone.
SDSchemaInfo callbackSchema() {
    SDSchemaInfo info = schemaOf(12, 7);
    info.getNameFromId = nameOf;
    info.getElementIdFromName = elementOf;
    info.attributeFromString58 = parse58;
    info.attributeToString59 = format59;
    return info;
}
uint32_t callbackSchemaCount() { return 1; }
SDResult callbackSchemaInfo(uint32_t, SDSchemaInfo* info) {
    *info = callbackSchema();
    return SD_OK;
}

bool callbackModuleUp() {
    static const bool up = registryUp() && SDRegisterModule(callbackSchemaCount, callbackSchemaInfo) == SD_OK;
    return up;
}

constexpr SDId schemaId(uint32_t code, uint32_t local) { return code << 26 | 12u << 14 | local; }

// One pass calls `call` 64 times with the thread's own context.
template <class Call>
void callbackRow(benchmark::State& state, Call call) {
    SDContext* context = nullptr;
    if (!callbackModuleUp() || SDCreate(&context) != SD_OK) {
        state.SkipWithError("no registry or context");
        return;
    }
    passes(state, 64, [&](std::size_t i) { call(context, static_cast<uint32_t>(i)); });
    SDDestroy(context);
}

void nameFromId(benchmark::State& state) {
    callbackRow(state, [](SDContext* context, uint32_t i) {
        const SDStringRef* name = nullptr;
        benchmark::DoNotOptimize(SDGetNameFromId(context, schemaId(0, i), &name));
        benchmark::DoNotOptimize(name);
    });
}

void elementIdFromName(benchmark::State& state) {
    callbackRow(state, [](SDContext* context, uint32_t) {
        SDId id = 0;
        benchmark::DoNotOptimize(SDGetElementIdFromName(context, 12, u"swatch", &id));
        benchmark::DoNotOptimize(id);
    });
}

void schemaParse58(benchmark::State& state) {
    callbackRow(state, [](SDContext* context, uint32_t i) {
        uint32_t value = 0;
        benchmark::DoNotOptimize(SDAttributeFromString(context, schemaId(58, i), u"A", &value));
        benchmark::DoNotOptimize(value);
    });
}

void schemaFormat59(benchmark::State& state) {
    callbackRow(state, [](SDContext* context, uint32_t i) {
        const uint32_t value = u'A';
        SDChar buffer[8];
        SDStringRef out{8, buffer};
        benchmark::DoNotOptimize(SDAttributeToString(context, schemaId(59, i), &value, &out));
        benchmark::DoNotOptimize(buffer);
    });
}

// "<row>/ours 1t" and "<row>/ours 8t": the same calls on 1 and on 8 threads.
void addThreaded(const std::string& row, void (*fn)(benchmark::State&)) {
    for (int threads : {1, 8}) {
        const std::string name = row + "/ours " + std::to_string(threads) + "t";
        benchmark::RegisterBenchmark(name.c_str(), fn)->Threads(threads)->UseRealTime()->Unit(benchmark::kNanosecond);
    }
}

}  // namespace

void registerContextBenchmarks() {
    addThreaded("name from id", nameFromId);
    addThreaded("element id from name", elementIdFromName);
    addThreaded("code 58 parse", schemaParse58);
    addThreaded("code 59 text", schemaFormat59);
    addWithoutCorpus("namespace lookup", "ours 65", [](benchmark::State& state) { namespaceLookup(state, 65); });
    addWithoutCorpus("namespace lookup", "ours 1000", [](benchmark::State& state) { namespaceLookup(state, 1000); });
    addWithoutCorpus("namespace lookup", "ours 4095", [](benchmark::State& state) { namespaceLookup(state, 4095); });
    addWithoutCorpus("context create", "ours 0", [](benchmark::State& state) { contextCreation(state, 0); });
    addWithoutCorpus("context create", "ours 100", [](benchmark::State& state) { contextCreation(state, 100); });
    addWithoutCorpus("context create", "ours 4000", [](benchmark::State& state) { contextCreation(state, 4000); });
}

}  // namespace bench
