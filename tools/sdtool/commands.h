// The sdtool commands; each returns its exit code or throws CommandError.
#pragma once

#include "session.h"

namespace sdtool {

// The whole tool: arguments in, exit status out.
int run(int argc, char** argv);

int runProviders(const Invocation& invocation);
int runNamespaces(const Invocation& invocation);
int runId(const Invocation& invocation);
int runName(const Invocation& invocation);
int runParse(const Invocation& invocation);
int runBatch(const Invocation& invocation);
int runCheck(const Invocation& invocation);
int runFormat(const Invocation& invocation);
int runSchemas(const Invocation& invocation);

// The datatype of an id in words: "string (code 31)", "code 58, converted
// by the schema".
std::string datatypeLabel(uint32_t code);
// An id as JSON: hex, value, and its three fields decoded.
Json idJson(SDId id);
std::string idLine(SDId id);

}  // namespace sdtool
