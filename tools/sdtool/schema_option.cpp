/*
 * Keeps the one schema set of a run and whether it is registered at the moment. loadRunSchemas
 * fills the set, registerRunSchemas and deregisterRunSchemas switch it on and off around a
 * session, and the set itself stays, so a later session can register it again. The two explaining
 * functions answer only while it is registered, because the ids they are given come from that
 * registration. The state is plain static data without a lock.
 */
#include "schema_option.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "datatypes.h"
#include "notes.h"
#include "output.h"
#include "tavsd_xsd/schema_set.h"
#include "text.h"

namespace sdtool {

namespace {

// The set of this run: one per process, as the reader serves one set per
// copy of its library.
std::shared_ptr<const tavsd::xsd::SchemaSet>& runSet() {
    // Returned by reference so that loadRunSchemas can assign it; it is null until then.
    static std::shared_ptr<const tavsd::xsd::SchemaSet> set;
    return set;
}

bool registered = false;

}  // namespace

void printSchemaDiagnostic(const Invocation& invocation, const tavsd::xsd::Diagnostic& diagnostic) {
    if (!invocation.json) {
        // Standard output is emptied first, so that a message on standard error does not overtake
        // lines printed earlier when both go to one terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "sdtool: %s\n", tavsd::xsd::formatDiagnostic(diagnostic).c_str());
        return;
    }
    Output out(stdout);
    // Opens two objects; putDiagnosticMembers closes both with its final "}}". Another caller must
    // likewise open exactly two.
    out.put("{\"schemaDiagnostic\":{");
    putDiagnosticMembers(out, diagnostic);
}

void putDiagnosticMembers(Output& out, const tavsd::xsd::Diagnostic& diagnostic) {
    out.put("\"severity\":");
    out.putJsonString(diagnostic.severity == tavsd::xsd::Severity::Error ? "error" : "note");
    out.put(",\"file\":");
    out.putJsonString(diagnostic.file);
    out.put(",\"line\":");
    out.putUnsigned(diagnostic.line);
    out.put(",\"column\":");
    out.putUnsigned(diagnostic.column);
    out.put(",\"message\":");
    out.putJsonString(diagnostic.message);
    out.put(",\"passedOver\":");
    out.putJsonString(diagnostic.passedOver);
    out.put("}}");
    out.endLine();
}

std::shared_ptr<const tavsd::xsd::SchemaSet> loadSchemaPaths(const std::vector<std::string>& paths) {
    tavsd::xsd::LoadOptions options;
    for (const std::string& path : paths) {
        struct stat info {};
        // Also drops the empty path, for which stat fails, so path.back() below has a character to
        // look at.
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        // Both "dir" and "dir/" give "dir/catalog.xml".
        std::string catalog = path + (path.back() == '/' ? "" : "/") + "catalog.xml";
        if (stat(catalog.c_str(), &info) == 0 && S_ISREG(info.st_mode)) options.catalogs.push_back(catalog);
    }
    return tavsd::xsd::SchemaSet::load(paths, options);
}

void loadRunSchemas(const Invocation& invocation) {
    // Once a set is held, further calls do nothing, so its messages are printed once.
    if (invocation.schemaFiles.empty() || runSet()) return;
    for (const std::string& path : invocation.schemaFiles) {
        struct stat info {};
        // All paths are checked before any is read, so a mistyped last path stops the run before a
        // schema message appears.
        if (path.empty() || stat(path.c_str(), &info) != 0) failUsage("--schema " + path + ": no such file or folder");
    }
    std::shared_ptr<const tavsd::xsd::SchemaSet> set = loadSchemaPaths(invocation.schemaFiles);
    if (!set) failInput("--schema: out of memory while the schemas were read");
    for (const tavsd::xsd::Diagnostic& diagnostic : set->diagnostics()) printSchemaDiagnostic(invocation, diagnostic);
    runSet() = std::move(set);
}

std::shared_ptr<const tavsd::xsd::SchemaSet> runSchemaSet() { return runSet(); }

SDResult registerRunSchemas() {
    // Having nothing to register counts as success, so the session can call this with or without
    // --schema.
    if (!runSet() || registered) return SD_OK;
    SDResult result = tavsd::xsd::registerSchemaSet(runSet());
    // Set only on success, so deregisterRunSchemas does not take back a registration that failed.
    registered = result == SD_OK;
    return result;
}

void deregisterRunSchemas() {
    if (!registered) return;
    tavsd::xsd::deregisterSchemaSet();
    registered = false;
}

std::string explainRunSchemaRejection(std::string_view uri, SDId id, const SDChar* text, size_t length) {
    const std::shared_ptr<const tavsd::xsd::SchemaSet>& set = runSet();
    if (!set || !registered) return {};
    // Only the set's own namespaces: a provider's answers for itself.
    bool ours = false;
    for (const tavsd::xsd::NamespaceSummary& ns : set->namespaces()) ours = ours || ns.uri == uri;
    if (!ours) return {};
    std::u16string wideUri = toUtf16(std::string(uri));
    return set->explainRejection(wideUri, id, std::u16string_view(text, length));
}

const char* runSchemaBaseNote(std::string_view uri, SDId id, std::string_view text) {
    const std::shared_ptr<const tavsd::xsd::SchemaSet>& set = runSet();
    if (!set || !registered) return nullptr;
    // The kind of each id, asked once: ids carry their namespace's index, so
    // one id names one attribute of one namespace for the whole run.
    static std::unordered_map<SDId, ValueKind> kinds;
    // ValueKind::None is stored as well, so an attribute without a note is not looked up in the
    // set again.
    auto found = kinds.find(id);
    if (found == kinds.end()) {
        ValueKind kind = ValueKind::None;
        std::optional<tavsd::xsd::AttributeType> type = set->attributeType(toUtf16(std::string(uri)), id);
        // Starts false when the set knows no type for the id, which is what makes the type-> below
        // valid whenever atomic holds.
        bool atomic = type.has_value();
        if (type) {
            for (const std::string& facet : type->facets)
                atomic = atomic && facet.rfind("list of", 0) != 0 && facet.rfind("union of", 0) != 0;
        }
        if (atomic && type->builtinBase.rfind("xs:", 0) == 0) {
            // The prefix is cut off before the lookup: "xs:date" is sought as "date". A base the
            // table does not know leaves the kind at None.
            if (std::optional<Datatype> base = findDatatype(std::string_view(type->builtinBase).substr(3)))
                kind = base->parseKind;
        }
        found = kinds.emplace(id, kind).first;
    }
    // The kind is cached but the note is not, as it depends on the text. SD_OK is passed because
    // the callbacks have already accepted that text.
    return found->second == ValueKind::None ? nullptr : lenientNote(found->second, text, SD_OK);
}

}  // namespace sdtool
