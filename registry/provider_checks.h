// What the provider scan decides about a file of the install directory and
// about each record a provider gives, without state of its own: the pattern,
// the full name of a found file, loading it and finding its entry points, and
// the rules a record must meet. The scan (provider_scan.cpp) and the schema
// table use them; sdtool builds this one source again to report, from a probe
// process, what the scan makes of each file.
#pragma once

#include <cstdint>

#include "tavsd/provider.h"
#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// Room of the scan's texts, in UTF-16 units with the terminator.
inline constexpr uint32_t kPatternRoom = 40;
inline constexpr uint32_t kInstallDirectoryRoom = 260;
inline constexpr uint32_t kSearchTextRoom = 300;
inline constexpr uint32_t kFullNameRoom = 256;

// What became of one file that matched the pattern.
enum class ProbeOutcome : uint8_t {
    Loaded,             // both entry points found; the library stays loaded
    NameTooLong,        // install directory and name do not fit kFullNameRoom
    CannotOpen,         // the file could not be opened
    NotALibrary,        // the loader refused it; detail is the loader's message
    MissingEntryPoint,  // detail names the entry point(s) it lacks
    Refused,            // the observer would not have it loaded; detail says why
};

// Why `pattern` (8-bit text) cannot serve as the provider pattern, or null
// when it can. It must be a non-empty file-name glob: with a '/' or a ".."
// it would name files outside the install directory. A refused pattern
// finds no provider.
const char* providerPatternProblem(const char* pattern);

// The install directory, or false when the host gives none or had to cut it
// (it always ends with '/' when whole): a cut directory names another folder.
// `buffer` has kInstallDirectoryRoom units.
bool fetchInstallDirectory(SDChar* buffer);

// The directory search of the scan (install directory and pattern) in
// `search`, kSearchTextRoom units; false when no provider can be found (no
// whole install directory, or a refused pattern).
bool providerSearchText(SDChar* search);

// The absolute name of the found file `fileName` in `fullName`
// (kFullNameRoom units): Loaded when it was made, else CannotOpen (no whole
// install directory) or NameTooLong.
ProbeOutcome providerFullName(const SDChar* fileName, SDChar* fullName);

// How a candidate is opened and closed: the registry's loader calls, or the
// host's plain ones where a fault may end the process.
struct LibraryCalls {
    void* (*open)(const SDChar* fullName);
    void (*close)(void* library);
};

// Loads the library of `fullName` and looks up both entry points (both
// lookups always run). The library stays loaded in `entry` only when both are
// there (Loaded); otherwise `entry` is cleared and *detail may say why.
ProbeOutcome loadProviderCandidate(const SDChar* fullName, const LibraryCalls& calls, SDModuleEntry& entry,
                                   const char*& detail);

// The first rule a provider's record breaks, in the order they are checked;
// Accepted when it breaks none.
enum class SchemaRule : uint8_t {
    Accepted,
    NoNamespaceNumber,
    NoUri,
    UriLengthWrong,
    DtdLengthWrong,
    PrefixLengthWrong,
    NoNodeFactory,
    NoGetNameFromId,
    NoGetElementIdFromName,
    NoGetAttributeIdFromName,
    NoAttributeFromString58,
    NoAttributeFromString59,
    NoAttributeToString58,
    NoAttributeToString59,
};

SchemaRule judgeSchema(const SDSchemaInfo& info);
// The rule in words, for tools ("accepted" for Accepted).
const char* schemaRuleText(SchemaRule rule);

}  // namespace tavsd::internal
