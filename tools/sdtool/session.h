// What every sdtool command shares: the invocation, the way results and
// errors are printed (for people, or as JSON), and one initialised library
// with one context for the lookups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json.h"
#include "tavsd/sdtypes.h"

namespace sdtool {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

struct Invocation {
    std::string command;
    std::vector<std::string> arguments;
    bool json = false;
    bool batch = false;
    uint32_t capacity = 512;
};

// A failed lookup or set-up (exit 1), or bad usage (exit 2). The message
// says what went wrong in words; the result code, when there is one, is
// named after it.
struct CommandError {
    int exitCode;
    std::string message;
    bool hasResult = false;
    SDResult result = SD_OK;
};

[[noreturn]] void failUsage(const std::string& message);
[[noreturn]] void failLookup(const std::string& message, SDResult result);

// One line: JSON when --json, else the text.
void printLine(const Invocation& invocation, const Json& json, const std::string& text);
// An error as `sdtool: message (NAME, code)` on standard error, or as a JSON
// object {"error": ...} on standard output with --json.
void printError(const Invocation& invocation, const CommandError& error);

// SDInit and one context, made on first use and released at the end.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    SDContext* context();

    // A namespace URI to its index in the context (appended when registered
    // but not yet held).
    uint16_t namespaceIndex(const std::string& uri);
    SDId elementId(uint16_t ns, const std::string& uri, const std::string& element);
    // ATTRIBUTE may name another namespace as {URI}name (xml:lang is
    // {http://www.w3.org/XML/1998/namespace}lang on any element).
    SDId attributeId(uint16_t elementNs, const std::string& uri, SDId element, const std::string& attribute);

    // "{URI}element@attribute" to the attribute's id; false when the text has
    // another form.
    bool resolveAttributeReference(const std::string& text, SDId& id);

private:
    bool initialised_ = false;
    SDContext* context_ = nullptr;
};

}  // namespace sdtool
