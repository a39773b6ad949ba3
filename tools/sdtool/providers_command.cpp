// sdtool providers: what the first SDInit's scan makes of each file in the
// install directory. The tool lists the files as the scan finds them and
// inspects each in a probe process of its own (provider_probe.h) with the
// scan's own checks, so no provider is loaded into the tool and the tool
// needs nothing of the library but its public interface.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "provider_probe.h"
#include "schema_listing.h"
#include "tavsd/tavhost.h"
#include "tavsd_xsd/schema_set.h"
#include "text.h"

namespace sdtool {

namespace {

// One judged record in printable form. The rule text is filled in for accepted records too: the
// JSON form prints it for both kinds, the text form only for those passed over.
struct SchemaReport {
    uint32_t index;
    bool accepted;
    std::string rule;
    uint32_t number;
    std::string uri;
    std::string prefix;
};

// Unless loaded is true, finished stays empty, kept stays false and schemas stays empty, because
// reportOf returns before it fills them. So kept implies loaded, and the code below may test kept
// alone.
struct FileReport {
    std::string file;
    std::string outcome;
    std::string detail;
    bool loaded = false;
    std::string finished;  // for a loaded file: kept, or why it was passed over
    bool kept = false;
    std::vector<SchemaReport> schemas;
};

// Says what happened up to and including the load. What the entry points then did is
// finishedText's part, asked only for a Loaded file.
const char* probeText(tavsd::internal::ProbeOutcome outcome) {
    using tavsd::internal::ProbeOutcome;
    switch (outcome) {
        case ProbeOutcome::Loaded: return "loaded";
        case ProbeOutcome::NameTooLong: return "passed over: the full name does not fit 255 characters";
        case ProbeOutcome::CannotOpen: return "passed over: the file cannot be opened";
        case ProbeOutcome::NotALibrary: return "passed over: not a library";
        case ProbeOutcome::MissingEntryPoint: return "passed over: lacks an entry point";
        case ProbeOutcome::Refused: return "passed over: would end the process while the loader runs it";
        // An outcome without a case of its own still yields text, so reportOf never builds a
        // string from a null pointer.
        default: return "passed over";
    }
}

const char* finishedText(ProviderEnd end) {
    switch (end) {
        case ProviderEnd::Kept: return "kept";
        case ProviderEnd::Faulted: return "an entry point faulted: removed with its records, library released";
        case ProviderEnd::Stalled: return "an entry point did not return within the time limit: passed over";
        case ProviderEnd::TooManySchemas:
            return "SDGetSchemaCount claims more than SD_MAX_MODULE_SCHEMAS (4094) schemas: passed over, library "
                   "released";
        default: return "ended";
    }
}

// The files of the install directory that match the pattern, in the scan's
// order: none when the scan would find none.
std::vector<std::u16string> foundFiles() {
    std::vector<std::u16string> names;
    SDChar search[tavsd::internal::kSearchTextRoom];
    // Without a usable search text no search is started, so there is no handle to close.
    if (!tavsd::internal::providerSearchText(search)) return names;
    HostFindData found;
    // The first match is already in found when this returns, which is why the loop takes the name
    // before it asks for the next one.
    void* scan = HostFindFirstFile(search, &found);
    if (scan == HOST_INVALID_SEARCH) return names;
    do {
        // The name is copied out at once, since the next call fills the same found again.
        names.emplace_back(found.fileName);
    } while (HostFindNextFile(scan, &found) != 0);
    HostFindClose(scan);
    return names;
}

// Takes the probe by value so that its strings can be moved into the report rather than copied.
FileReport reportOf(const std::u16string& name, FileProbe probe) {
    FileReport report;
    report.file = toUtf8(name);
    report.outcome = probeText(probe.outcome);
    report.detail = std::move(probe.detail);
    report.loaded = probe.outcome == tavsd::internal::ProbeOutcome::Loaded;
    if (!report.loaded) return report;
    report.finished = finishedText(probe.end);
    report.kept = probe.end == ProviderEnd::Kept;
    // Runs for an end other than Kept as well: the records judged before an entry point faulted or
    // stalled are still reported.
    for (ProbedSchema& schema : probe.schemas) {
        report.schemas.push_back(SchemaReport{schema.index, schema.rule == tavsd::internal::SchemaRule::Accepted,
                                              tavsd::internal::schemaRuleText(schema.rule), schema.number,
                                              std::move(schema.uri), std::move(schema.prefix)});
    }
    return report;
}

std::string installDirectory() {
    // Zeroed first, so that a call that writes nothing gives an empty string and not whatever the
    // stack held.
    SDChar buffer[HOST_PATH_ROOM] = {};
    SNGetTechDir(buffer, HOST_PATH_ROOM);
    return toUtf8(buffer);
}

std::string providerPattern() {
    char buffer[40] = {};
    UTGetString(HOST_STRING_PROVIDER_PATTERN, buffer, sizeof buffer, 0);
    return buffer;
}

// The XSD provider's schema folder, read again as the provider read it: the
// same files give the same set. False when something was passed over.
bool listXsdProviderSchemas(const Invocation& invocation, const std::vector<FileReport>& files, const char* indent) {
    // Only a kept provider counts. One that was passed over contributes no schemas, so its folder
    // is neither named nor read, and the answer is true.
    bool any = false;
    for (const FileReport& file : files) any = any || (file.kept && isXsdProviderFile(file.file));
    if (!any) return true;
    std::string folder = xsdProviderSchemaFolder();
    struct stat info {};
    bool exists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!invocation.json)
        std::printf("%sschema folder: %s%s\n", indent, folder.c_str(), exists ? "" : "  (does not exist)");
    // Written out before the schemas are read, so the folder line stands ahead of whatever the
    // reading and the listing print, even if they do not go through the same buffer.
    std::fflush(stdout);
    // A missing folder is no failure: the provider then simply has nothing to read.
    if (!exists) return true;
    // Null stands for lack of memory only. Trouble in a single schema file shows up as messages of
    // the set, counted in totals below.
    std::shared_ptr<const tavsd::xsd::SchemaSet> set = tavsd::xsd::loadSchemaFolder(folder);
    if (!set) failInput("out of memory while the schemas were read");
    ListingTotals totals;
    // The joined indent is a temporary, but it lives until the end of this full expression and so
    // outlasts the call that reads its characters.
    printSchemaListing(invocation, *set, "folder", invocation.json ? "" : (std::string(indent) + "  ").c_str(), totals);
    // Notes do not count against the result, only errors, the messages that passed something over.
    return totals.errors == 0;
}

}  // namespace

// Gathers everything into reports first and prints afterwards, so the JSON and text forms rest on
// the same probes and the same totals. The exit status is kExitOk only if the pattern is accepted,
// each found file is loaded and kept, no record is passed over and the XSD listing has no errors.
// A missing directory or an empty list of files does not by itself fail the command.
int runProviders(const Invocation& invocation) {
    if (!invocation.arguments.empty()) failUsage("providers takes no arguments");
    std::string directory = installDirectory();
    std::string pattern = providerPattern();
    // Null means the pattern is acceptable; otherwise this is the text of what is wrong with it.
    const char* patternProblem = tavsd::internal::providerPatternProblem(pattern.c_str());
    struct stat info {};
    bool directoryExists = stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);

    // Read before the first probe starts, so a bad time limit ends the command with no process
    // begun.
    const double seconds = probeTimeLimit();
    std::vector<FileReport> reports;
    for (const std::u16string& name : foundFiles())
        reports.push_back(reportOf(name, probeInOwnProcess(name.c_str(), seconds)));
    // Nothing is registered here, so nothing can fail as the registry's
    // load would; the field stays for the readers of the JSON form.
    const SDResult result = SD_OK;

    bool allGood = result == SD_OK && patternProblem == nullptr;
    // loaded counts files that were both loaded and kept, while the schema counts take in the
    // records of files that were not kept. With one kept file of 3 accepted records and 1 passed
    // over, and one that faulted after 2 accepted, the last line reads "1 of 2 files loaded; 5
    // schemas accepted, 1 passed over".
    size_t loaded = 0, accepted = 0, passedOver = 0;
    for (const FileReport& file : reports) {
        if (!file.loaded || !file.kept) allGood = false;
        if (file.loaded && file.kept) ++loaded;
        for (const SchemaReport& schema : file.schemas) {
            (schema.accepted ? accepted : passedOver) += 1;
            if (!schema.accepted) allGood = false;
        }
    }

    if (invocation.json) {
        Json files = Json::array();
        for (const FileReport& file : reports) {
            Json schemas = Json::array();
            for (const SchemaReport& s : file.schemas) {
                schemas.push(Json::object()
                                 .set("index", Json::number(uint64_t{s.index}))
                                 .set("accepted", Json::boolean(s.accepted))
                                 .set("rule", Json::string(s.rule))
                                 .set("number", Json::number(uint64_t{s.number}))
                                 .set("uri", Json::string(s.uri))
                                 .set("prefix", Json::string(s.prefix)));
            }
            Json entry = Json::object()
                             .set("file", Json::string(file.file))
                             .set("outcome", Json::string(file.outcome))
                             .set("detail", Json::string(file.detail))
                             .set("loaded", Json::boolean(file.loaded));
            // These two members exist only for a loaded file, so a reader of the JSON must check
            // "loaded" before looking for them.
            if (file.loaded) entry.set("provider", Json::string(file.finished)).set("schemas", schemas);
            files.push(entry);
        }
        Json json = Json::object()
                        .set("installDirectory", Json::string(directory))
                        .set("directoryExists", Json::boolean(directoryExists))
                        .set("pattern", Json::string(pattern))
                        .set("patternRefused", patternProblem != nullptr ? Json::string(patternProblem) : Json::null())
                        .set("files", files)
                        .set("result", Json::string(resultName(result)));
        // The report goes out as a whole before the XSD listing, which prints JSON objects of its
        // own on the lines after it.
        printLine(invocation, json, "");
        std::fflush(stdout);
        // The call stands left of && on purpose: with allGood first, an earlier failure would skip
        // the listing altogether.
        allGood = listXsdProviderSchemas(invocation, reports, "") && allGood;
    } else {
        std::printf("install directory: %s%s\n", directory.c_str(), directoryExists ? "" : "  (does not exist)");
        std::printf("provider pattern:  %s\n", pattern.c_str());
        if (patternProblem != nullptr) {
            std::printf("the provider pattern is refused, no provider is loaded: %s\n", patternProblem);
        } else if (reports.empty()) {
            std::printf("no file matches the pattern\n");
        }
        for (const FileReport& file : reports) {
            std::string line = file.file + ": " + file.outcome;
            if (!file.detail.empty()) line += " (" + file.detail + ")";
            // A kept file needs no ending, its outcome already says "loaded". One that loaded and
            // then failed gets the reason after a semicolon.
            if (file.loaded && !file.kept) line += "; " + file.finished;
            std::printf("%s\n", line.c_str());
            for (const SchemaReport& s : file.schemas) {
                std::string schema = "  schema " + std::to_string(s.index) + ": " +
                                     (s.accepted ? "accepted" : "passed over, " + s.rule) + "  number " +
                                     std::to_string(s.number) + "  " + (s.uri.empty() ? "(no URI)" : s.uri);
                if (!s.prefix.empty()) schema += "  prefix " + s.prefix;
                std::printf("%s\n", schema.c_str());
            }
            if (file.kept && file.schemas.empty()) std::printf("  (describes no schema)\n");
            if (file.kept && isXsdProviderFile(file.file)) {
                std::fflush(stdout);
                // Passing just this file puts the listing directly beneath its own entry, indented
                // by two. As in the JSON form, the call comes before allGood so that it is made
                // either way.
                allGood = listXsdProviderSchemas(invocation, {file}, "  ") && allGood;
            }
        }
        std::printf("%zu of %zu files loaded; %zu schemas accepted, %zu passed over\n", loaded, reports.size(),
                    accepted, passedOver);
    }
    return allGood ? kExitOk : kExitFailed;
}

}  // namespace sdtool
