// sdtool providers: what the first SDInit's scan made of each file in the
// install directory. This is the one command that needs the registry's
// internal scan observer, so sdtool links the library's objects statically.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "provider_probe.h"
#include "registry/provider_scan.h"
#include "schema_listing.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"
#include "tavsd_xsd/schema_set.h"
#include "text.h"

namespace sdtool {

namespace {

struct SchemaReport {
    uint32_t index;
    bool accepted;
    std::string rule;
    uint32_t number;
    std::string uri;
    std::string prefix;
};

struct FileReport {
    std::string file;
    std::string outcome;
    std::string detail;
    bool loaded = false;
    std::string finished;  // for a loaded file: kept, faulted, out of memory
    bool kept = false;
    std::vector<SchemaReport> schemas;
};

const char* probeText(tavsd::ProbeOutcome outcome) {
    using tavsd::ProbeOutcome;
    switch (outcome) {
        case ProbeOutcome::Loaded: return "loaded";
        case ProbeOutcome::NameTooLong: return "passed over: the full name does not fit 255 characters";
        case ProbeOutcome::CannotOpen: return "passed over: the file cannot be opened";
        case ProbeOutcome::NotALibrary: return "passed over: not a library";
        case ProbeOutcome::MissingEntryPoint: return "passed over: lacks an entry point";
        case ProbeOutcome::Refused: return "passed over: would end the process while the loader runs it";
        default: return "passed over";
    }
}

const char* finishedText(tavsd::ProviderOutcome outcome) {
    using tavsd::ProviderOutcome;
    switch (outcome) {
        case ProviderOutcome::Kept: return "kept";
        case ProviderOutcome::Faulted: return "an entry point faulted: removed with its records, library released";
        case ProviderOutcome::TooManySchemas:
            return "SDGetSchemaCount claims more than SD_MAX_MODULE_SCHEMAS (4094) schemas: passed over, library "
                   "released";
        case ProviderOutcome::OutOfMemory: return "out of memory: the load stopped here";
        default: return "ended";
    }
}

// A record may break the length rules: read no further than its array.
template <size_t N>
std::string boundedText(const SDChar (&text)[N]) {
    uint32_t length = 0;
    while (length < N && text[length] != 0) ++length;
    return toUtf8(text, length);
}

struct Listener {
    std::vector<FileReport> files;
    std::string refusal;  // detail of the latest file kept out
    double probeSeconds = 10;
};

// A provider whose constructors or destructors fault, throw, exit or never
// return ends or stops the process that loads it (nothing can recover inside
// the dynamic loader), so each file is first loaded and unloaded in a
// process of its own; only one that comes through is loaded here.
bool admitInChild(void* listener, const SDChar* fullName, const char** detail) {
    auto& self = *static_cast<Listener*>(listener);
    if (probeInOwnProcess(fullName, self.probeSeconds, self.refusal)) return true;
    *detail = self.refusal.c_str();
    return false;
}

void onFileProbed(void* listener, const SDChar* fileName, tavsd::ProbeOutcome outcome, const char* detail) {
    FileReport report;
    report.file = toUtf8(fileName);
    report.outcome = probeText(outcome);
    report.detail = detail != nullptr ? detail : "";
    report.loaded = outcome == tavsd::ProbeOutcome::Loaded;
    static_cast<Listener*>(listener)->files.push_back(report);
}

void onSchemaJudged(void* listener, uint32_t index, const SDSchemaInfo& info, tavsd::SchemaRule rule) {
    auto& files = static_cast<Listener*>(listener)->files;
    if (files.empty()) return;
    SchemaReport report;
    report.index = index;
    report.accepted = rule == tavsd::SchemaRule::Accepted;
    report.rule = tavsd::schemaRuleText(rule);
    report.number = info.namespaceNumber;
    report.uri = boundedText(info.uri);
    report.prefix = boundedText(info.prefix);
    files.back().schemas.push_back(report);
}

void onProviderFinished(void* listener, tavsd::ProviderOutcome outcome) {
    auto& files = static_cast<Listener*>(listener)->files;
    if (files.empty()) return;
    files.back().finished = finishedText(outcome);
    files.back().kept = outcome == tavsd::ProviderOutcome::Kept;
}

std::string installDirectory() {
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
    bool any = false;
    for (const FileReport& file : files) any = any || (file.kept && isXsdProviderFile(file.file));
    if (!any) return true;
    std::string folder = xsdProviderSchemaFolder();
    struct stat info {};
    bool exists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!invocation.json)
        std::printf("%sschema folder: %s%s\n", indent, folder.c_str(), exists ? "" : "  (does not exist)");
    std::fflush(stdout);
    if (!exists) return true;
    std::shared_ptr<const tavsd::xsd::SchemaSet> set = tavsd::xsd::loadSchemaFolder(folder);
    if (!set) failInput("out of memory while the schemas were read");
    ListingTotals totals;
    printSchemaListing(invocation, *set, "folder", invocation.json ? "" : (std::string(indent) + "  ").c_str(), totals);
    return totals.errors == 0;
}

}  // namespace

int runProviders(const Invocation& invocation) {
    if (!invocation.arguments.empty()) failUsage("providers takes no arguments");
    std::string directory = installDirectory();
    std::string pattern = providerPattern();
    const char* patternProblem = tavsd::providerPatternProblem(pattern.c_str());
    struct stat info {};
    bool directoryExists = stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);

    Listener listener;
    listener.probeSeconds = probeTimeLimit();
    tavsd::ScanObserver observer{&listener, onFileProbed, onSchemaJudged, onProviderFinished, admitInChild};
    tavsd::providerScanObserver = &observer;
    SDResult result = SDInit();
    tavsd::providerScanObserver = nullptr;
    if (result == SD_OK) SDDeInit();

    bool allGood = result == SD_OK && patternProblem == nullptr;
    size_t loaded = 0, accepted = 0, passedOver = 0;
    for (const FileReport& file : listener.files) {
        if (!file.loaded || !file.kept) allGood = false;
        if (file.loaded && file.kept) ++loaded;
        for (const SchemaReport& schema : file.schemas) {
            (schema.accepted ? accepted : passedOver) += 1;
            if (!schema.accepted) allGood = false;
        }
    }

    if (invocation.json) {
        Json files = Json::array();
        for (const FileReport& file : listener.files) {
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
        printLine(invocation, json, "");
        std::fflush(stdout);
        allGood = listXsdProviderSchemas(invocation, listener.files, "") && allGood;
    } else {
        std::printf("install directory: %s%s\n", directory.c_str(), directoryExists ? "" : "  (does not exist)");
        std::printf("provider pattern:  %s\n", pattern.c_str());
        if (patternProblem != nullptr) {
            std::printf("the provider pattern is refused, no provider is loaded: %s\n", patternProblem);
        } else if (listener.files.empty()) {
            std::printf("no file matches the pattern\n");
        }
        for (const FileReport& file : listener.files) {
            std::string line = file.file + ": " + file.outcome;
            if (!file.detail.empty()) line += " (" + file.detail + ")";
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
                allGood = listXsdProviderSchemas(invocation, {file}, "  ") && allGood;
            }
        }
        std::printf("%zu of %zu files loaded; %zu schemas accepted, %zu passed over\n", loaded, listener.files.size(),
                    accepted, passedOver);
        if (result != SD_OK) std::printf("SDInit: %s: %s\n", resultLabel(result).c_str(), resultMeaning(result).c_str());
    }
    return allGood ? kExitOk : kExitFailed;
}

}  // namespace sdtool
