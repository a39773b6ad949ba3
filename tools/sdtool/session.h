// What every sdtool command shares: the invocation, the way results and
// errors are printed (for people, or as JSON), and one initialised library
// with one context for the lookups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors.h"
#include "input_limits.h"
#include "json.h"
#include "source_excerpt.h"
#include "tavsd/sdtypes.h"

namespace sdtool {

struct Invocation {
    std::string command;
    std::vector<std::string> arguments;
    bool json = false;
    bool batch = false;
    bool values = false;  // check: print each converted value back
    uint32_t capacity = 512;
    // check: the input's source line under a message, and what input is
    // refused rather than held.
    SourceLines sourceLines = SourceLines::Auto;
    InputLimits limits;
    bool strict = false;  // check: notes count as failures
    // XML Schema files and folders read for this run (--schema).
    std::vector<std::string> schemaFiles;
};

class Output;

// One line: JSON when --json, else the text.
void printLine(const Invocation& invocation, const Json& json, const std::string& text);
// An error as `sdtool: message (NAME, code)` on standard error, or as a JSON
// object {"error": ...} on standard output with --json.
void printError(const Invocation& invocation, const CommandError& error);
// The error's text without the "sdtool: " prefix: the message, and the
// result code's name and number when there is one.
std::string errorText(const CommandError& error);
// The error as the JSON object that --json prints, {"error": {...}}, with
// the input line it belongs to when `line` is not null.
void writeErrorJson(Output& out, const CommandError& error, const uint64_t* line);
// A result code's name ("code 7" for one that tavsd does not define).
void putResultName(Output& out, SDResult result);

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
