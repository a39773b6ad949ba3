#include "registry/provider_scan.h"

#include <cstring>

#include "registry/loader_calls.h"
#include "tavsd/tavhost.h"

namespace tavsd {

SDScanObserver* SDProviderScanObserver = nullptr;

namespace {

// The directory search in progress; carried from SDFindFirstProvider to the
// calls of SDFindNextProvider. Touched only with the registry lock held.
void* SDScanHandle = HOST_INVALID_SEARCH;

// Room for the current directory saved around a probe: a Linux path may be
// far longer than the install directory's room.
constexpr uint32_t SDSavedDirectoryRoom = 4096;

size_t SDTextLength(const SDChar* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// The install directory, or false when the host gives none or had to cut it
// (it always ends with '/' when whole): a cut directory names another folder.
bool SDFetchInstallDirectory(SDChar* buffer) {
    buffer[0] = 0;
    SNGetTechDir(buffer, SDInstallDirectoryRoom);
    const size_t length = SDTextLength(buffer);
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

// By serial, not by index: the provider may have registered or deregistered
// modules from its entry points.
void SDRemoveModuleWithSerial(SDRegistry& registry, uint64_t serial) {
    for (uint32_t index = 0; index < registry.moduleCount; ++index) {
        if (registry.modules[index].serial == serial) {
            SDRemoveModule(registry, index);
            return;
        }
    }
}

void SDTellJudged(void* listener, uint32_t index, const SDSchemaInfo& info, SDSchemaRule rule) {
    const auto* observer = static_cast<const SDScanObserver*>(listener);
    observer->schemaJudged(observer->listener, index, info, rule);
}

}  // namespace

SDResult SDProbeProvider(const SDChar* fileName, SDModuleEntry& entry) {
    entry = SDModuleEntry{};
    // The probe runs with the install directory as current directory, and
    // puts the saved one back; if it cannot be saved it is left alone.
    SDChar saved[SDSavedDirectoryRoom];
    const bool savedDirectory = HostGetCurrentDirectory(SDSavedDirectoryRoom, saved) != 0;
    SDChar installDirectory[SDInstallDirectoryRoom];
    const bool haveDirectory = SDFetchInstallDirectory(installDirectory);
    if (savedDirectory && haveDirectory) HostSetCurrentDirectory(installDirectory);

    const char* detail = nullptr;
    SDProbeOutcome outcome = SDProbeOutcome::CannotOpen;
    if (haveDirectory) {
        const size_t directoryLength = SDTextLength(installDirectory);
        if (directoryLength + SDTextLength(fileName) + 1 > SDFullNameRoom) {
            outcome = SDProbeOutcome::NameTooLong;
        } else {
            SDChar fullName[SDFullNameRoom];
            SPStringCopy(fullName, installDirectory);
            SPStringConcat(fullName, fileName);
            outcome = SDAdmittedByObserver(fullName, detail) ? SDLoadCandidate(fullName, entry, detail)
                                                             : SDProbeOutcome::Refused;
        }
    }

    if (savedDirectory && haveDirectory) HostSetCurrentDirectory(saved);
    SDTellProbe(fileName, outcome, detail);
    return outcome == SDProbeOutcome::Loaded ? SD_OK : 2;
}

SDResult SDFindFirstProvider(SDModuleEntry& entry) {
    SDCloseProviderScan();
    char pattern8[SDPatternRoom] = {};
    UTGetString(HOST_STRING_PROVIDER_PATTERN, pattern8, SDPatternRoom, 0);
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
        // A provider that faults is passed over like a file that cannot be
        // loaded, and the load goes on with the next file.
        if (load.faulted) {
            SDRemoveModuleWithSerial(registry, module.serial);
            SDTellProviderFinished(SDProviderOutcome::Faulted);
        } else {
            SDTellProviderFinished(SDProviderOutcome::Kept);
        }
    } while (SDFindNextProvider(candidate) == SD_OK);
    return SD_OK;
}

}  // namespace tavsd
