/*
 * Turns names given on the command line into library ids, and reports failures in the form the
 * invocation asks for. The fail functions throw a CommandError, which printError writes as text or
 * JSON. A Session starts the library on the first lookup and keeps one context for all later ones;
 * each lookup goes through context(), so callers need no setup call. Attribute references build on
 * the simpler lookups: first the namespace index, then the element id, then the attribute id.
 */
#include "session.h"

#include <cstdio>

#include "output.h"
#include "schema_option.h"
#include "tavsd/tavsd.h"
#include "text.h"

namespace sdtool {

void failUsage(const std::string& message) { throw CommandError{kExitUsage, message}; }

// Sets `hasResult`, which makes errorText and writeErrorJson add the library's result code; the
// other two fail functions leave it out.
void failLookup(const std::string& message, SDResult result) { throw CommandError{kExitFailed, message, true, result}; }

void failInput(const std::string& message) { throw CommandError{kExitFailed, message}; }

// Written by length rather than as a C string, so a zero byte in the text does not cut the line
// short.
void printLine(const Invocation& invocation, const Json& json, const std::string& text) {
    std::string line = invocation.json ? json.dump() : text;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string errorText(const CommandError& error) {
    if (!error.hasResult) return error.message;
    return error.message + " (" + resultLabel(error.result) + ")";
}

void putResultName(Output& out, SDResult result) {
    if (const char* name = knownResultName(result)) {
        out.put(name);
    } else {
        out.put("code ");
        out.putSigned(result);
    }
}

// Ends without a newline, so the caller has to finish the line, as printError does.
void writeErrorJson(Output& out, const CommandError& error, const uint64_t* line) {
    out.put("{\"error\":{\"message\":");
    out.putJsonString(error.message);
    if (line != nullptr) {
        out.put(",\"line\":");
        out.putUnsigned(*line);
    }
    if (error.hasResult) {
        out.put(",\"result\":\"");
        putResultName(out, error.result);
        out.put("\",\"code\":");
        out.putSigned(error.result);
    }
    out.put(",\"exit\":");
    out.putSigned(error.exitCode);
    out.put("}}");
}

void printError(const Invocation& invocation, const CommandError& error) {
    if (invocation.json) {
        Output out(stdout);
        writeErrorJson(out, error, nullptr);
        out.endLine();
        return;
    }
    std::string line = "sdtool: " + errorText(error);
    std::fprintf(stderr, "%s\n", line.c_str());
    // Only usage errors get the hint, since help on the syntax does not mend a failed lookup.
    if (error.exitCode == kExitUsage) {
        if (invocation.command.empty() || invocation.command == "help")
            std::fprintf(stderr, "Try 'sdtool help'.\n");
        else
            std::fprintf(stderr, "Try 'sdtool help %s'.\n", invocation.command.c_str());
    }
}

// Releases in the reverse order of context(): the context first, then the run's schemas, then the
// library. A Session that was never used releases nothing.
Session::~Session() {
    if (context_ != nullptr) SDDestroy(context_);
    if (initialised_) {
        deregisterRunSchemas();
        SDDeInit();
    }
}

SDContext* Session::context() {
    if (context_ != nullptr) return context_;
    if (!initialised_) {
        SDResult result = SDInit();
        if (result != SD_OK) failLookup("the library could not be initialised", result);
        // Set before the schemas are registered, so that the destructor still shuts the library
        // down if registration fails and throws.
        initialised_ = true;
        // --schema: the run's own schemas join the registry before the
        // context is made.
        result = registerRunSchemas();
        if (result != SD_OK) failLookup("the schemas of --schema could not be registered", result);
    }
    SDResult result = SDCreate(&context_);
    if (result != SD_OK) {
        // Keeps the destructor from destroying a context that was never made, and lets a later
        // call try again.
        context_ = nullptr;
        failLookup("no context could be created", result);
    }
    return context_;
}

uint16_t Session::namespaceIndex(const std::string& uri) {
    uint16_t index = 0;
    std::u16string wide = toUtf16(uri);
    SDResult result = SDGetNamespaceId(context(), wide.c_str(), &index);
    // An unknown URI gets its own message with advice on where to look; any other failure is
    // reported as the library's.
    if (result == SDERR_NOTFOUND)
        failLookup("no namespace \"" + uri +
                       "\": no provider registers it and it is not built in "
                       "(see 'sdtool namespaces' and 'sdtool providers')",
                   result);
    if (result != SD_OK) failLookup("namespace \"" + uri + "\" could not be added to the context", result);
    return index;
}

// `uri` serves the error message only; the lookup itself goes by `ns`.
SDId Session::elementId(uint16_t ns, const std::string& uri, const std::string& element) {
    SDId id = 0;
    std::u16string wide = toUtf16(element);
    SDResult result = SDGetElementIdFromName(context(), ns, wide.c_str(), &id);
    if (result != SD_OK) failLookup("namespace \"" + uri + "\" has no element \"" + element + "\"", result);
    return id;
}

SDId Session::attributeId(uint16_t elementNs, const std::string& uri, SDId element, const std::string& attribute) {
    uint16_t ns = elementNs;
    std::string attributeUri = uri;
    std::string name = attribute;
    // Without braces the attribute is looked up in the element's namespace. "{u}lang" has its '}'
    // at 2, giving URI "u" and name "lang"; only the namespace changes, and `element` stays the
    // same.
    if (!attribute.empty() && attribute[0] == '{') {
        size_t close = attribute.find('}');
        if (close == std::string::npos) failUsage("attribute \"" + attribute + "\": '{' without '}'");
        attributeUri = attribute.substr(1, close - 1);
        name = attribute.substr(close + 1);
        ns = namespaceIndex(attributeUri);
    }
    SDId id = 0;
    std::u16string wide = toUtf16(name);
    SDResult result = SDGetAttributeIdFromName(context(), ns, element, wide.c_str(), &id);
    if (result != SD_OK)
        failLookup("namespace \"" + attributeUri + "\" has no attribute \"" + name + "\" on that element", result);
    return id;
}

// False means only that the text does not start with '{'. Once it does, a missing '}' or '@' is a
// usage error, and `id` is written only on success.
bool Session::resolveAttributeReference(const std::string& text, SDId& id) {
    if (text.empty() || text[0] != '{') return false;
    size_t close = text.find('}');
    // The search for '@' starts at the '}', so an '@' inside the URI does not split the text. In
    // "{u}a@{v}b" the element is "a" and the attribute "{v}b", which attributeId resolves in
    // namespace "v".
    size_t at = close == std::string::npos ? std::string::npos : text.find('@', close);
    if (at == std::string::npos) failUsage("\"" + text + "\": an attribute is written {URI}element@attribute");
    std::string uri = text.substr(1, close - 1);
    std::string element = text.substr(close + 1, at - close - 1);
    std::string attribute = text.substr(at + 1);
    uint16_t ns = namespaceIndex(uri);
    SDId elementId = this->elementId(ns, uri, element);
    id = attributeId(ns, uri, elementId, attribute);
    return true;
}

}  // namespace sdtool
