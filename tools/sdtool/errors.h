// What a command reports when it cannot go on: a failed lookup or set-up, or
// text that cannot be read (exit 1), or bad usage (exit 2).
#pragma once

#include <string>

#include "tavsd/sdtypes.h"

namespace sdtool {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The message says what went wrong in words; the result code, when there is
// one, is named after it.
struct CommandError {
    int exitCode;
    std::string message;
    bool hasResult = false;
    SDResult result = SD_OK;
};

[[noreturn]] void failUsage(const std::string& message);
[[noreturn]] void failLookup(const std::string& message, SDResult result);
[[noreturn]] void failInput(const std::string& message);

}  // namespace sdtool
