// The scan of the install directory for provider modules, in this order: the
// observer's hooks and the install directory, loading one candidate and
// looking up its entry points, the probe of each file that the pattern finds,
// the directory search that feeds the probes, and the load of every provider
// into the registry's tables.
#include "registry/provider_scan.h"

#include <cstring>
#include <string>

#include "registry/loader_calls.h"
#include "tavsd/tavhost.h"

namespace tavsd {

SDScanObserver* SDProviderScanObserver = nullptr;

namespace {

// What the probe of a file answers when the file gives no usable provider;
// callers only tell it apart from SD_OK.
constexpr SDResult SDProbeFailed = 2;

// Loads the found file `fileName` of the install directory into `entry`.
// SD_OK with the entry filled, or SDProbeFailed with `library` null.
SDResult SDProbeProvider(const SDChar* fileName, SDModuleEntry& entry);
// Closes a scan that is abandoned before it ran out of files.
void SDCloseProviderScan();

// The directory search in progress; carried from SDFindFirstProvider to the
// calls of SDFindNextProvider. Touched only with the registry lock held.
void* SDScanHandle = HOST_INVALID_SEARCH;

// The install directory, or false when the host gives none or had to cut it
// (it always ends with '/' when whole): a cut directory names another folder.
bool SDFetchInstallDirectory(SDChar* buffer) {
    buffer[0] = 0;
    SNGetTechDir(buffer, SDInstallDirectoryRoom);
    const size_t length = std::char_traits<SDChar>::length(buffer);
    return length > 0 && buffer[length - 1] == u'/';
}

void SDTellProbe(const SDChar* fileName, SDProbeOutcome outcome, const char* detail) {
    const SDScanObserver* observer = SDProviderScanObserver;
    if (observer != nullptr && observer->fileProbed != nullptr) {
        observer->fileProbed(observer->listener, fileName, outcome, detail);
    }
}

void SDTellProviderFinished(SDProviderOutcome outcome) {
    const SDScanObserver* observer = SDProviderScanObserver;
    if (observer != nullptr && observer->providerFinished != nullptr) {
        observer->providerFinished(observer->listener, outcome);
    }
}

bool SDAdmittedByObserver(const SDChar* fullName, const char*& detail) {
    const SDScanObserver* observer = SDProviderScanObserver;
    if (observer == nullptr || observer->admitFile == nullptr) return true;
    return observer->admitFile(observer->listener, fullName, &detail);
}

template <class Function>
Function SDLookUp(void* library, const char* name) {
    return reinterpret_cast<Function>(SNGetProcAddress(library, name));
}

// Loads the library of `fullName` and looks up both entry points (both
// lookups always run). The library stays loaded only when both are there.
SDProbeOutcome SDLoadCandidate(const SDChar* fullName, SDModuleEntry& entry, const char*& detail) {
    if (HostFileOpenTest(fullName) == 0) return SDProbeOutcome::CannotOpen;
    entry.library = SDOpenProviderLibrary(fullName);
    if (entry.library == nullptr) {
        detail = HostLastLoadError();
        return SDProbeOutcome::NotALibrary;
    }
    entry.getSchemaCount = SDLookUp<SDGetSchemaCountFn>(entry.library, "SDGetSchemaCount");
    entry.getSchemaInfo = SDLookUp<SDGetSchemaInfoFn>(entry.library, "SDGetSchemaInfo");
    if (entry.getSchemaCount != nullptr && entry.getSchemaInfo != nullptr) return SDProbeOutcome::Loaded;

    detail = entry.getSchemaCount != nullptr ? "SDGetSchemaInfo"
             : entry.getSchemaInfo != nullptr ? "SDGetSchemaCount"
                                              : "SDGetSchemaCount and SDGetSchemaInfo";
    SDCloseProviderLibrary(entry.library);
    entry = SDModuleEntry{};
    return SDProbeOutcome::MissingEntryPoint;
}

// Probes found files until one is usable or the search runs out; `found`
// holds the first file to probe.
SDResult SDProbeUntilUsable(HostFindData& found, SDModuleEntry& entry) {
    for (;;) {
        if (SDProbeProvider(found.fileName, entry) == SD_OK) return SD_OK;
        if (HostFindNextFile(SDScanHandle, &found) == 0) {
            SDCloseProviderScan();
            return SDERR_NOTFOUND;
        }
    }
}

// Releases the providers that a failed earlier load put in the table, with
// their records; modules given to SDRegisterModule carry no library and stay.
void SDForgetScannedProviders(SDRegistry& registry) {
    for (uint32_t index = 0; index < registry.moduleCount;) {
        if (registry.modules[index].entry.library != nullptr) {
            SDRemoveModule(registry, index);
        } else {
            ++index;
        }
    }
}

void SDTellJudged(void* listener, uint32_t index, const SDSchemaInfo& info, SDSchemaRule rule) {
    const auto* observer = static_cast<const SDScanObserver*>(listener);
    observer->schemaJudged(observer->listener, index, info, rule);
}

}  // namespace

const char* SDProviderPatternProblem(const char* pattern) {
    if (pattern[0] == 0) return "it is empty (the host has no pattern text, or one longer than 39 bytes)";
    if (std::strchr(pattern, '/') != nullptr) {
        return "it holds '/': a pattern names files of the install directory only";
    }
    if (std::strstr(pattern, "..") != nullptr) {
        return "it holds \"..\": a pattern names files of the install directory only";
    }
    return nullptr;
}

namespace {

SDResult SDProbeProvider(const SDChar* fileName, SDModuleEntry& entry) {
    entry = SDModuleEntry{};
    // Loaded by its absolute name; the process's current directory is left
    // alone (other threads may be using it, and the loader never looks there).
    SDChar installDirectory[SDInstallDirectoryRoom];
    const char* detail = nullptr;
    SDProbeOutcome outcome = SDProbeOutcome::CannotOpen;
    if (SDFetchInstallDirectory(installDirectory)) {
        const size_t directoryLength = std::char_traits<SDChar>::length(installDirectory);
        if (directoryLength + std::char_traits<SDChar>::length(fileName) + 1 > SDFullNameRoom) {
            outcome = SDProbeOutcome::NameTooLong;
        } else {
            SDChar fullName[SDFullNameRoom];
            SPStringCopy(fullName, installDirectory);
            SPStringConcat(fullName, fileName);
            outcome = SDAdmittedByObserver(fullName, detail) ? SDLoadCandidate(fullName, entry, detail)
                                                             : SDProbeOutcome::Refused;
        }
    }
    SDTellProbe(fileName, outcome, detail);
    return outcome == SDProbeOutcome::Loaded ? SD_OK : SDProbeFailed;
}

// Start (or continue) the scan: SD_OK with the next usable provider in
// `entry`, SDERR_NOTFOUND when no file is left (the scan is then closed).
SDResult SDFindFirstProvider(SDModuleEntry& entry) {
    SDCloseProviderScan();
    char pattern8[SDPatternRoom] = {};
    UTGetString(HOST_STRING_PROVIDER_PATTERN, pattern8, SDPatternRoom, 0);
    if (SDProviderPatternProblem(pattern8) != nullptr) return SDERR_NOTFOUND;
    SDChar pattern[SDPatternRoom] = {};
    SPBytesToString(pattern, pattern8);

    SDChar search[SDSearchTextRoom];
    if (!SDFetchInstallDirectory(search)) return SDERR_NOTFOUND;
    SPStringConcat(search, pattern);

    HostFindData found;
    SDScanHandle = HostFindFirstFile(search, &found);
    if (SDScanHandle == HOST_INVALID_SEARCH) return SDERR_NOTFOUND;
    return SDProbeUntilUsable(found, entry);
}

SDResult SDFindNextProvider(SDModuleEntry& entry) {
    if (SDScanHandle == HOST_INVALID_SEARCH) return SDERR_NOTFOUND;
    HostFindData found;
    if (HostFindNextFile(SDScanHandle, &found) == 0) {
        SDCloseProviderScan();
        return SDERR_NOTFOUND;
    }
    return SDProbeUntilUsable(found, entry);
}

void SDCloseProviderScan() {
    if (SDScanHandle == HOST_INVALID_SEARCH) return;
    HostFindClose(SDScanHandle);
    SDScanHandle = HOST_INVALID_SEARCH;
}

// Frees the entry's library, if it has one, and clears the entry.
void SDReleaseModule(SDModuleEntry& entry) {
    if (entry.library != nullptr) SDCloseProviderLibrary(entry.library);
    entry = SDModuleEntry{};
}

}  // namespace

SDResult SDLoadAllProviders(SDRegistry& registry) {
    SDForgetScannedProviders(registry);

    SDModuleEntry candidate{};
    if (SDFindFirstProvider(candidate) != SD_OK) return SD_OK;
    do {
        if (SDAppendModule(registry, candidate) != SD_OK) {
            SDReleaseModule(candidate);
            SDCloseProviderScan();
            SDTellProviderFinished(SDProviderOutcome::OutOfMemory);
            return SDERR_NOMEMORY;
        }
        const uint32_t index = registry.moduleCount - 1;
        const SDModuleSlot module = registry.modules[index];
        SDSchemaLoad load;
        SDScanObserver* observer = SDProviderScanObserver;
        if (observer != nullptr && observer->schemaJudged != nullptr) {
            load.judged = SDTellJudged;
            load.listener = observer;
        }
        if (SDLoadModuleSchemas(registry, module, SDLoadSchemaTableFirstCapacity, load) != SD_OK) {
            SDCloseProviderScan();
            SDTellProviderFinished(SDProviderOutcome::OutOfMemory);
            return SDERR_NOMEMORY;
        }
        // A provider that faults, or claims more schemas than a module may
        // have, is passed over like a file that cannot be loaded, and the
        // load goes on with the next file.
        if (load.faulted || load.tooManySchemas) {
            SDRemoveModuleBySerial(registry, module.serial);
            SDTellProviderFinished(load.faulted ? SDProviderOutcome::Faulted : SDProviderOutcome::TooManySchemas);
        } else {
            SDTellProviderFinished(SDProviderOutcome::Kept);
        }
    } while (SDFindNextProvider(candidate) == SD_OK);
    return SD_OK;
}

}  // namespace tavsd
