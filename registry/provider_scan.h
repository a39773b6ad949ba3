// Discovery and loading of the provider modules of the install directory:
// files whose names match the host's provider pattern, loaded as libraries,
// kept when they export SDGetSchemaCount and SDGetSchemaInfo. Runs inside the
// first SDInit, with the registry lock held.
#pragma once

#include <cstdint>

#include "registry/provider_checks.h"
#include "registry/registry.h"
#include "registry/schema_table.h"
#include "tavsd/provider.h"

namespace tavsd::internal {

// What became of a loaded provider once its schemas were asked for.
enum class ProviderOutcome : uint8_t {
    Kept,            // in the module table, with its accepted records
    Faulted,         // an entry point faulted: removed with its records, library released
    TooManySchemas,  // claimed more than SD_MAX_MODULE_SCHEMAS: removed, library released
    OutOfMemory,     // the load stopped here with SDERR_NOMEMORY
};

// Watches the scan, for tests. Every callback may be null and runs
// with the registry lock held; `fileName` is the name found in the install
// directory. For each file: fileProbed; then, for a loaded one, schemaJudged
// once per record it gives, and providerFinished. admitFile, when present,
// runs before a file is loaded: false passes it over as Refused, with the
// text it stored in *detail (a tool that tries each file in a child process
// first keeps one that would end the process out of its own).
struct ScanObserver {
    void* listener;
    void (*fileProbed)(void* listener, const SDChar* fileName, ProbeOutcome outcome, const char* detail);
    void (*schemaJudged)(void* listener, uint32_t index, const SDSchemaInfo& info, SchemaRule rule);
    void (*providerFinished)(void* listener, ProviderOutcome outcome);
    bool (*admitFile)(void* listener, const SDChar* fullName, const char** detail) = nullptr;
};

// Null unless a tool watches the scan; set it outside any SDInit.
extern ScanObserver* providerScanObserver;

// Fills the registry's tables from the providers of the install directory,
// in scan order. First releases the providers that an earlier, failed load
// left (modules given to SDRegisterModule stay). SD_OK, also when there is no
// provider, or SDERR_NOMEMORY.
SDResult loadAllProviders(Registry& registry);

}  // namespace tavsd::internal
