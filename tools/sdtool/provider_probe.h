// A provider file inspected in a process of its own, as the first SDInit's
// scan would take it: loaded, its entry points asked, each record judged by
// the scan's rules (registry/provider_checks.h), then unloaded. A constructor,
// destructor or entry point that faults, exits or never returns ends that
// process, not the tool, and no provider is ever loaded into the tool itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "registry/provider_checks.h"
#include "tavsd/sdtypes.h"

namespace sdtool {

// The argument that makes sdtool the probe process of one file (the entry
// point checks for it before anything else runs).
inline constexpr const char* kProbeArgument = "--probe-provider-process";

// How long a probe may take, in seconds: SDTOOL_PROBE_TIMEOUT, or 10.
// Throws CommandError (exit 2) for a value that is no number of seconds from
// 0.01 to 3600.
double probeTimeLimit();

// One record the provider gave, with the first rule it breaks.
struct ProbedSchema {
    uint32_t index;
    tavsd::internal::SchemaRule rule;
    uint32_t number;
    std::string uri;
    std::string prefix;
};

// What became of a loaded provider once its schemas were asked for.
enum class ProviderEnd : uint8_t {
    Kept,            // every record judged; the accepted ones would be registered
    Faulted,         // an entry point ended the probe (a fault, an exception, an exit)
    Stalled,         // an entry point did not return within the time limit
    TooManySchemas,  // SDGetSchemaCount claimed more than SD_MAX_MODULE_SCHEMAS
};

// What the probe made of one file found in the install directory. A file
// whose constructors or destructors end the process is Refused, with what
// happened in `detail`.
struct FileProbe {
    tavsd::internal::ProbeOutcome outcome = tavsd::internal::ProbeOutcome::Refused;
    std::string detail;
    ProviderEnd end = ProviderEnd::Kept;  // for a Loaded file
    std::vector<ProbedSchema> schemas;    // the records judged before the end
};

// Inspects the found file `fileName` of the install directory in a fresh
// process, which is ended (SIGKILL) when it has not finished within
// `seconds`.
FileProbe probeInOwnProcess(const SDChar* fileName, double seconds);

// The probe process itself: `encodedName` is the file's UTF-16 name as hex
// digits, four per unit; it reports on descriptor kProbeReportDescriptor.
// Returns its exit status.
int runProbeProcess(const char* encodedName, const char* seconds);

}  // namespace sdtool
