// The scan of the install directory for provider modules, in this order: the
// observer's hooks, the probe of each file that the pattern finds (its
// stateless checks are in provider_checks.cpp), the directory search that
// feeds the probes, and the load of every provider into the registry's
// tables.
#include "registry/provider_scan.h"

#include <cxxabi.h>

#include <cstring>
#include <string>

#include "registry/loader_calls.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {

ScanObserver* providerScanObserver = nullptr;

namespace {

// What the probe of a file answers when the file gives no usable provider;
// callers only tell it apart from SD_OK.
constexpr SDResult kProbeFailed = 2;

// Loads the found file `fileName` of the install directory into `entry`.
// SD_OK with the entry filled, or kProbeFailed with `library` null.
SDResult probeProvider(const SDChar* fileName, SDModuleEntry& entry);
// Closes a scan that is abandoned before it ran out of files.
void closeProviderScan();
// Loads `candidate` and every provider the scan finds after it; `asking`
// holds the serial of the module whose entry points run.
SDResult loadFoundProviders(Registry& registry, SDModuleEntry& candidate, uint64_t& asking);

// The directory search in progress; carried from findFirstProvider to the
// calls of findNextProvider. Touched only with the registry lock held.
void* scanHandle = HOST_INVALID_SEARCH;

void tellProbe(const SDChar* fileName, ProbeOutcome outcome, const char* detail) {
    const ScanObserver* observer = providerScanObserver;
    if (observer != nullptr && observer->fileProbed != nullptr) {
        observer->fileProbed(observer->listener, fileName, outcome, detail);
    }
}

void tellProviderFinished(ProviderOutcome outcome) {
    const ScanObserver* observer = providerScanObserver;
    if (observer != nullptr && observer->providerFinished != nullptr) {
        observer->providerFinished(observer->listener, outcome);
    }
}

bool admittedByObserver(const SDChar* fullName, const char*& detail) {
    const ScanObserver* observer = providerScanObserver;
    if (observer == nullptr || observer->admitFile == nullptr) return true;
    return observer->admitFile(observer->listener, fullName, &detail);
}

// Probes found files until one is usable or the search runs out; `found`
// holds the first file to probe.
SDResult probeUntilUsable(HostFindData& found, SDModuleEntry& entry) {
    for (;;) {
        if (probeProvider(found.fileName, entry) == SD_OK) return SD_OK;
        if (HostFindNextFile(scanHandle, &found) == 0) {
            closeProviderScan();
            return SDERR_NOTFOUND;
        }
    }
}

// Releases the providers that a failed earlier load put in the table, with
// their records; modules given to SDRegisterModule carry no library and stay.
void forgetScannedProviders(Registry& registry) {
    for (uint32_t index = 0; index < registry.moduleCount;) {
        if (registry.modules[index].entry.library != nullptr) {
            removeModule(registry, index);
        } else {
            ++index;
        }
    }
}

void tellJudged(void* listener, uint32_t index, const SDSchemaInfo& info, SchemaRule rule) {
    const auto* observer = static_cast<const ScanObserver*>(listener);
    observer->schemaJudged(observer->listener, index, info, rule);
}

SDResult probeProvider(const SDChar* fileName, SDModuleEntry& entry) {
    entry = SDModuleEntry{};
    const char* detail = nullptr;
    SDChar fullName[kFullNameRoom];
    ProbeOutcome outcome = providerFullName(fileName, fullName);
    if (outcome == ProbeOutcome::Loaded) {
        outcome = admittedByObserver(fullName, detail)
                      ? loadProviderCandidate(fullName, {openProviderLibrary, closeProviderLibrary}, entry, detail)
                      : ProbeOutcome::Refused;
    }
    tellProbe(fileName, outcome, detail);
    return outcome == ProbeOutcome::Loaded ? SD_OK : kProbeFailed;
}

// Start (or continue) the scan: SD_OK with the next usable provider in
// `entry`, SDERR_NOTFOUND when no file is left (the scan is then closed).
SDResult findFirstProvider(SDModuleEntry& entry) {
    closeProviderScan();
    SDChar search[kSearchTextRoom];
    if (!providerSearchText(search)) return SDERR_NOTFOUND;

    HostFindData found;
    scanHandle = HostFindFirstFile(search, &found);
    if (scanHandle == HOST_INVALID_SEARCH) return SDERR_NOTFOUND;
    return probeUntilUsable(found, entry);
}

SDResult findNextProvider(SDModuleEntry& entry) {
    if (scanHandle == HOST_INVALID_SEARCH) return SDERR_NOTFOUND;
    HostFindData found;
    if (HostFindNextFile(scanHandle, &found) == 0) {
        closeProviderScan();
        return SDERR_NOTFOUND;
    }
    return probeUntilUsable(found, entry);
}

void closeProviderScan() {
    if (scanHandle == HOST_INVALID_SEARCH) return;
    HostFindClose(scanHandle);
    scanHandle = HOST_INVALID_SEARCH;
}

// Frees the entry's library, if it has one, and clears the entry.
void releaseModule(SDModuleEntry& entry) {
    if (entry.library != nullptr) closeProviderLibrary(entry.library);
    entry = SDModuleEntry{};
}

}  // namespace

// The forced unwind has no object to bind, which the null check would
// report, so that check is off here.
__attribute__((no_sanitize("null"))) SDResult loadAllProviders(Registry& registry) {
    forgetScannedProviders(registry);

    SDModuleEntry candidate{};
    if (findFirstProvider(candidate) != SD_OK) return SD_OK;
    // The module being asked for its schemas, 0 between modules.
    uint64_t asking = 0;
    try {
        return loadFoundProviders(registry, candidate, asking);
    } catch (abi::__forced_unwind&) {
        // The thread was cancelled inside a provider's entry point: that
        // provider goes as after a fault there (its library once the thread
        // has ended), the scan closes, and no use is counted, so the next
        // SDInit loads every provider again.
        if (asking != 0) removeModuleBySerial(registry, asking);
        closeProviderScan();
        throw;
    }
}

namespace {

SDResult loadFoundProviders(Registry& registry, SDModuleEntry& candidate, uint64_t& asking) {
    do {
        if (appendModule(registry, candidate) != SD_OK) {
            releaseModule(candidate);
            closeProviderScan();
            tellProviderFinished(ProviderOutcome::OutOfMemory);
            return SDERR_NOMEMORY;
        }
        const uint32_t index = registry.moduleCount - 1;
        const ModuleSlot module = registry.modules[index];
        asking = module.serial;
        SchemaLoad load;
        ScanObserver* observer = providerScanObserver;
        if (observer != nullptr && observer->schemaJudged != nullptr) {
            load.judged = tellJudged;
            load.listener = observer;
        }
        if (loadModuleSchemas(registry, module, kLoadSchemaTableFirstCapacity, load) != SD_OK) {
            closeProviderScan();
            tellProviderFinished(ProviderOutcome::OutOfMemory);
            return SDERR_NOMEMORY;
        }
        // A provider that faults, or claims more schemas than a module may
        // have, is passed over like a file that cannot be loaded, and the
        // load goes on with the next file.
        if (load.faulted || load.tooManySchemas) {
            removeModuleBySerial(registry, module.serial);
            tellProviderFinished(load.faulted ? ProviderOutcome::Faulted : ProviderOutcome::TooManySchemas);
        } else {
            tellProviderFinished(ProviderOutcome::Kept);
        }
        asking = 0;
    } while (findNextProvider(candidate) == SD_OK);
    return SD_OK;
}

}  // namespace

}  // namespace tavsd::internal
