// A provider file tried in a process of its own before sdtool providers
// loads it: a constructor or destructor that faults, exits or never returns
// ends that process, not the tool.
#pragma once

#include <string>

#include "tavsd/sdtypes.h"

namespace sdtool {

// The argument that makes sdtool the probe process of one file (the entry
// point checks for it before anything else runs).
inline constexpr const char* kProbeArgument = "--probe-provider-process";

// How long a probe may take, in seconds: SDTOOL_PROBE_TIMEOUT, or 10.
// Throws CommandError (exit 2) for a value that is no number of seconds from
// 0.01 to 3600.
double probeTimeLimit();

// Loads and unloads `fullName` in a fresh process, which is ended
// (SIGKILL) when it has not finished within `seconds`. True when the file
// came through; else false with the reason in `refusal`.
bool probeInOwnProcess(const SDChar* fullName, double seconds, std::string& refusal);

// The probe process itself: `encodedName` is the file's UTF-16 name as hex
// digits, four per unit. Returns its exit status.
int runProbeProcess(const char* encodedName, const char* seconds);

}  // namespace sdtool
