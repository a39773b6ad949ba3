// The XSD provider on the SAML 2.0, XML Signature and XML Encryption schemas
// (Debian's opensaml-schemas and xmltooling-schemas): reading the set, the
// first SDInit that loads it through the provider module, and the callbacks
// a document check runs per attribute.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavsd/tavsd.h"
#include "tavsd_xsd/schema_set.h"

namespace {

const std::vector<std::string>& samlFiles() {
    static const std::vector<std::string> files = {
        "/usr/share/xml/opensaml/saml-schema-metadata-2.0.xsd",
        "/usr/share/xml/opensaml/saml-schema-assertion-2.0.xsd",
        "/usr/share/xml/opensaml/saml-schema-protocol-2.0.xsd",
        "/usr/share/xml/xmltooling/xmldsig-core-schema.xsd",
        "/usr/share/xml/xmltooling/xenc-schema.xsd",
    };
    return files;
}

bool samlInstalled(benchmark::State& state) {
    for (const std::string& file : samlFiles()) {
        if (access(file.c_str(), R_OK) != 0) {
            state.SkipWithError("install opensaml-schemas and xmltooling-schemas");
            return false;
        }
    }
    return true;
}

// A schema folder of links to the installed files, for the provider.
const std::string& samlFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/tavsd-xsd-bench-XXXXXX";
        std::string made = mkdtemp(name) != nullptr ? name : "/tmp";
        for (const std::string& file : samlFiles()) {
            std::error_code ignored;
            std::filesystem::create_symlink(file, made + "/" + std::filesystem::path(file).filename().string(),
                                            ignored);
        }
        return made;
    }();
    return folder;
}

void BM_ReadSamlSet(benchmark::State& state) {
    if (!samlInstalled(state)) return;
    for (auto _ : state) {
        auto set = tavsd::xsd::SchemaSet::load(samlFiles());
        benchmark::DoNotOptimize(set->schemaCount());
    }
}
BENCHMARK(BM_ReadSamlSet)->Unit(benchmark::kMillisecond);

// SDInit with no registry, through the provider module that reads the
// folder, and the SDDeInit that unloads it again.
void BM_FirstInitWithSaml(benchmark::State& state) {
    if (!samlInstalled(state)) return;
    setenv(tavsd::xsd::kSchemaDirVariable, samlFolder().c_str(), 1);
    for (auto _ : state) {
        SDInit();
        state.PauseTiming();
        SDContext* context = nullptr;
        uint16_t index = 0;
        if (SDCreate(&context) != SD_OK ||
            SDGetNamespaceId(context, u"urn:oasis:names:tc:SAML:2.0:metadata", &index) != SD_OK) {
            state.SkipWithError("the provider did not serve the metadata namespace");
        }
        if (context != nullptr) SDDestroy(context);
        SDDeInit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstInitWithSaml)->Unit(benchmark::kMillisecond);

// The callbacks per attribute of a document: the element and attribute
// lookups and a code-58 or -59 conversion.
void BM_LookupAndConvert(benchmark::State& state) {
    if (!samlInstalled(state)) return;
    setenv(tavsd::xsd::kSchemaDirVariable, samlFolder().c_str(), 1);
    SDInit();
    SDContext* context = nullptr;
    SDCreate(&context);
    uint16_t index = 0;
    SDGetNamespaceId(context, u"urn:oasis:names:tc:SAML:2.0:metadata", &index);
    for (auto _ : state) {
        SDId element = 0;
        SDId attribute = 0;
        SDGetElementIdFromName(context, index, u"IDPSSODescriptor", &element);
        SDGetAttributeIdFromName(context, index, element, u"protocolSupportEnumeration", &attribute);
        SDChar value[128];
        benchmark::DoNotOptimize(
            SDAttributeFromString(context, attribute, u"urn:oasis:names:tc:SAML:2.0:protocol", value));
    }
    SDDestroy(context);
    SDDeInit();
}
BENCHMARK(BM_LookupAndConvert);

}  // namespace

BENCHMARK_MAIN();
