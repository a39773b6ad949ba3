// sdtool schemas: the XML Schema files that the XSD provider and --schema
// read, what each gave, and what was passed over.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "commands.h"
#include "output.h"
#include "schema_listing.h"
#include "schema_option.h"
#include "tavsd/tavhost.h"
#include "tavsd_xsd/schema_set.h"
#include "text.h"

namespace sdtool {

namespace {

// The XSD provider's module, as the install folder holds it.
constexpr std::string_view kXsdProviderName = "libsdxsd.so";

// Prints one schema file's summary as a single line in either form. JSON gives a file that was not
// loaded the same members as a loaded one, with "loaded" false; the text form stops after "passed
// over".
void putFile(Output& out, const Invocation& invocation, const tavsd::xsd::FileSummary& file, const std::string& source,
             const char* indent) {
    if (invocation.json) {
        out.put("{\"file\":{\"source\":");
        out.putJsonString(source);
        out.put(",\"path\":");
        out.putJsonString(file.path);
        out.put(",\"namespace\":");
        out.putJsonString(file.targetNamespace);
        out.put(",\"number\":");
        out.putUnsigned(file.namespaceNumber);
        out.put(",\"named\":");
        out.put(file.named ? "true" : "false");
        out.put(",\"loaded\":");
        out.put(file.loaded ? "true" : "false");
        out.put(",\"elements\":");
        out.putUnsigned(file.elements);
        out.put(",\"attributes\":");
        out.putUnsigned(file.attributes);
        out.put(",\"typedAttributes\":");
        out.putUnsigned(file.typedAttributes);
        out.put("}}");
        out.endLine();
        return;
    }
    out.put(indent);
    out.put(file.path);
    // A file with `named` false is marked as imported, whether it loaded or not, because the mark
    // comes before the `loaded` test.
    if (!file.named) out.put(" (imported)");
    out.put(": ");
    if (!file.loaded) {
        out.put("passed over");
        out.endLine();
        return;
    }
    // An empty target namespace is spelled out for people only; the JSON form keeps it as an empty
    // string.
    out.put(file.targetNamespace.empty() ? std::string_view("(no namespace)") : file.targetNamespace);
    out.put(", number ");
    out.putUnsigned(file.namespaceNumber);
    out.put(": ");
    out.putUnsigned(file.elements);
    out.put(file.elements == 1 ? " element, " : " elements, ");
    out.putUnsigned(file.attributes);
    out.put(file.attributes == 1 ? " attribute (" : " attributes (");
    out.putUnsigned(file.typedAttributes);
    out.put(" typed)");
    out.endLine();
}

// Has no text form and takes no Invocation, so the caller must check for JSON first.
void putNamespace(Output& out, const tavsd::xsd::NamespaceSummary& ns, const std::string& source) {
    out.put("{\"namespace\":{\"source\":");
    out.putJsonString(source);
    out.put(",\"uri\":");
    out.putJsonString(ns.uri);
    out.put(",\"number\":");
    out.putUnsigned(ns.namespaceNumber);
    out.put(",\"prefix\":");
    out.putJsonString(ns.prefix);
    out.put(",\"elements\":");
    out.putUnsigned(ns.elements);
    out.put(",\"attributes\":");
    out.putUnsigned(ns.attributes);
    out.put(",\"typedAttributes\":");
    out.putUnsigned(ns.typedAttributes);
    out.put("}}");
    out.endLine();
}

void putDiagnostic(Output& out, const Invocation& invocation, const tavsd::xsd::Diagnostic& diagnostic,
                   const std::string& source, const char* indent) {
    if (invocation.json) {
        out.put("{\"schemaDiagnostic\":{\"source\":");
        out.putJsonString(source);
        out.put(",");
        putDiagnosticMembers(out, diagnostic);
        return;
    }
    out.put(indent);
    out.put(tavsd::xsd::formatDiagnostic(diagnostic));
    out.endLine();
}

// The buffer starts zeroed, so it reads as an empty string if the call writes nothing into it.
std::string installDirectory() {
    SDChar buffer[HOST_PATH_ROOM] = {};
    SNGetTechDir(buffer, HOST_PATH_ROOM);
    return toUtf8(buffer);
}

}  // namespace

std::string xsdProviderSchemaFolder() { return tavsd::xsd::schemaFolder(installDirectory()); }

// Compares the last path component only, exactly and with case: for "/opt/x/libsdxsd.so" the last
// slash is at 6 and the comparison starts at 7. A bare file name is compared whole, and a path
// ending in a slash never matches.
bool isXsdProviderFile(const std::string& file) {
    size_t slash = file.rfind('/');
    return std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1) == kXsdProviderName;
}

// Prints one set and adds its counts to `totals`, which is never reset here, so that one
// ListingTotals can run over several sets.
void printSchemaListing(const Invocation& invocation, const tavsd::xsd::SchemaSet& set, const std::string& source,
                        const char* indent, ListingTotals& totals) {
    Output out(stdout);
    for (const tavsd::xsd::FileSummary& file : set.files()) putFile(out, invocation, file, source, indent);
    // In the text form namespaces have no lines of their own and show up only in the totals.
    if (invocation.json) {
        for (const tavsd::xsd::NamespaceSummary& ns : set.namespaces()) putNamespace(out, ns, source);
    }
    // Whatever is not an Error counts as a note, and notes leave the exit code alone.
    for (const tavsd::xsd::Diagnostic& diagnostic : set.diagnostics()) {
        putDiagnostic(out, invocation, diagnostic, source, indent);
        (diagnostic.severity == tavsd::xsd::Severity::Error ? totals.errors : totals.notes) += 1;
    }
    // Counts are summed per set: a namespace held by both the folder's set and the --schema set
    // counts twice.
    totals.files += set.files().size();
    totals.namespaces += set.namespaces().size();
    // The caller also writes to stdout by printf and through an Output of its own, so this one is
    // emptied before it returns to keep the lines in order.
    out.flush();
}

// Lists the provider's folder first, then the --schema paths, then one summary over both. Bad
// usage and a null set leave by exception, so no summary follows them.
int runSchemas(const Invocation& invocation) {
    if (!invocation.arguments.empty()) failUsage("schemas takes no arguments (name schema files with --schema)");
    ListingTotals totals;
    // A null set is reported as lack of memory before it can be dereferenced.
    auto list = [&](std::shared_ptr<const tavsd::xsd::SchemaSet> set, const std::string& source) {
        if (!set) failInput("out of memory while the schemas were read");
        printSchemaListing(invocation, *set, source, "  ", totals);
    };

    std::string folder = xsdProviderSchemaFolder();
    struct stat info {};
    // `info` is read only when stat succeeded. A plain file at this path counts as no folder,
    // while a symbolic link to a folder counts as one, since stat follows links.
    bool folderExists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // With --json the folder goes into the summary object instead, so that standard output holds
    // nothing but JSON.
    if (!invocation.json) {
        std::printf("schema folder: %s%s\n", folder.c_str(), folderExists ? "" : "  (does not exist)");
        std::fflush(stdout);
    }
    // A missing folder is no error: its listing is skipped, and the command can still succeed.
    if (folderExists) list(tavsd::xsd::loadSchemaFolder(folder), "folder");
    if (!invocation.schemaFiles.empty()) {
        // Every path is checked before any is loaded, so one bad path among several ends the
        // command before the "--schema:" heading. The folder's listing has been printed by then.
        for (const std::string& path : invocation.schemaFiles) {
            if (path.empty() || stat(path.c_str(), &info) != 0)
                failUsage("--schema " + path + ": no such file or folder");
        }
        if (!invocation.json) {
            std::printf("--schema:\n");
            std::fflush(stdout);
        }
        // All --schema paths are loaded together into one set, so their files share one listing
        // and one "source" value.
        list(loadSchemaPaths(invocation.schemaFiles), "--schema");
    }

    Output out(stdout);
    if (invocation.json) {
        out.put("{\"summary\":{\"schemaFolder\":");
        out.putJsonString(folder);
        out.put(",\"folderExists\":");
        out.put(folderExists ? "true" : "false");
        out.put(",\"files\":");
        out.putUnsigned(totals.files);
        out.put(",\"namespaces\":");
        out.putUnsigned(totals.namespaces);
        out.put(",\"errors\":");
        out.putUnsigned(totals.errors);
        out.put(",\"notes\":");
        out.putUnsigned(totals.notes);
        out.put("}}");
    } else {
        // Each noun is chosen by its own count, and only 1 takes the singular: "1 file, 2
        // namespaces; 0 errors, 1 note".
        out.putUnsigned(totals.files);
        out.put(totals.files == 1 ? " file, " : " files, ");
        out.putUnsigned(totals.namespaces);
        out.put(totals.namespaces == 1 ? " namespace; " : " namespaces; ");
        out.putUnsigned(totals.errors);
        out.put(totals.errors == 1 ? " error, " : " errors, ");
        out.putUnsigned(totals.notes);
        out.put(totals.notes == 1 ? " note" : " notes");
    }
    out.endLine();
    out.flush();
    // One error in either set is enough to fail the command, even if other files loaded.
    return totals.errors == 0 ? kExitOk : kExitFailed;
}

}  // namespace sdtool
