// The scan's decisions that hold no state, in this order: the pattern, the
// names of the search and of a found file, loading one candidate, and the
// rules a provider's record must meet (one row per rule, checked in order).
#include "registry/provider_checks.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "tavsd/tavhost.h"

namespace tavsd::internal {
namespace {

// A symbol the library lacks comes back as null and stays null through the cast, so the caller
// must compare before calling. The cast checks nothing else: the type named at the call must match
// the function that the provider exports under that name.
template <class Function>
Function lookUp(void* library, const char* name) {
    return reinterpret_cast<Function>(SNGetProcAddress(library, name));
}

// A length field must count the characters before the first zero of its
// array, and the array must hold a zero: the string queries copy by it.
template <size_t N>
bool lengthAgrees(const SDChar (&text)[N], uint16_t length) {
    // The view spans exactly N units, so an array without a zero gives npos instead of a read past
    // its end. With "abc" in the array, a length of 3 agrees and 2 or 4 do not; an empty text
    // agrees with 0.
    const size_t units = std::u16string_view(text, N).find(u'\0');
    return units != std::u16string_view::npos && units == length;
}

// One row of the rule table: `holds` is true when the record meets the rule, while `text` words
// the breach.
struct RuleCheck {
    SchemaRule rule;
    bool (*holds)(const SDSchemaInfo&);
    const char* text;
};

// Row order decides which breach is reported: a uriLength of 0 ends at NoUri, before the length
// comparison. The dtd and prefix have no such row, so both may be empty as long as their length is
// 0 too.
constexpr RuleCheck kRuleChecks[] = {
    {SchemaRule::NoNamespaceNumber, [](const SDSchemaInfo& s) { return s.namespaceNumber != 0; },
     "namespaceNumber is 0"},
    {SchemaRule::NoUri, [](const SDSchemaInfo& s) { return s.uriLength != 0; }, "uriLength is 0"},
    {SchemaRule::UriLengthWrong, [](const SDSchemaInfo& s) { return lengthAgrees(s.uri, s.uriLength); },
     "uriLength is not the length of uri"},
    {SchemaRule::DtdLengthWrong, [](const SDSchemaInfo& s) { return lengthAgrees(s.dtd, s.dtdLength); },
     "dtdLength is not the length of dtd"},
    {SchemaRule::PrefixLengthWrong, [](const SDSchemaInfo& s) { return lengthAgrees(s.prefix, s.prefixLength); },
     "prefixLength is not the length of prefix"},
    {SchemaRule::NoNodeFactory,
     [](const SDSchemaInfo& s) { return s.nodeFactory[0] != nullptr && s.nodeFactory[1] != nullptr; },
     "a nodeFactory word is null"},
    {SchemaRule::NoGetNameFromId, [](const SDSchemaInfo& s) { return s.getNameFromId != nullptr; },
     "getNameFromId is null"},
    {SchemaRule::NoGetElementIdFromName, [](const SDSchemaInfo& s) { return s.getElementIdFromName != nullptr; },
     "getElementIdFromName is null"},
    {SchemaRule::NoGetAttributeIdFromName, [](const SDSchemaInfo& s) { return s.getAttributeIdFromName != nullptr; },
     "getAttributeIdFromName is null"},
    {SchemaRule::NoAttributeFromString58, [](const SDSchemaInfo& s) { return s.attributeFromString58 != nullptr; },
     "attributeFromString58 is null"},
    {SchemaRule::NoAttributeFromString59, [](const SDSchemaInfo& s) { return s.attributeFromString59 != nullptr; },
     "attributeFromString59 is null"},
    {SchemaRule::NoAttributeToString58, [](const SDSchemaInfo& s) { return s.attributeToString58 != nullptr; },
     "attributeToString58 is null"},
    {SchemaRule::NoAttributeToString59, [](const SDSchemaInfo& s) { return s.attributeToString59 != nullptr; },
     "attributeToString59 is null"},
};

}  // namespace

const char* providerPatternProblem(const char* pattern) {
    if (pattern[0] == 0) return "it is empty (the host has no pattern text, or one longer than 39 bytes)";
    if (std::strchr(pattern, '/') != nullptr) {
        return "it holds '/': a pattern names files of the install directory only";
    }
    // Any two adjoining dots are refused, not only a parent-directory step: "a..b*" fails as well.
    if (std::strstr(pattern, "..") != nullptr) {
        return "it holds \"..\": a pattern names files of the install directory only";
    }
    return nullptr;
}

bool fetchInstallDirectory(SDChar* buffer) {
    // Emptied first, so a host that writes nothing leaves length 0 and the answer is false. The
    // length test must also come before the index, which would wrap at 0.
    buffer[0] = 0;
    SNGetTechDir(buffer, kInstallDirectoryRoom);
    const size_t length = std::char_traits<SDChar>::length(buffer);
    return length > 0 && buffer[length - 1] == u'/';
}

// The pattern is judged before `search` is written. The room suffices: at most 259 units of
// directory, 39 of pattern and the terminator make 299 of 300.
bool providerSearchText(SDChar* search) {
    char pattern8[kPatternRoom] = {};
    UTGetString(HOST_STRING_PROVIDER_PATTERN, pattern8, kPatternRoom, 0);
    if (providerPatternProblem(pattern8) != nullptr) return false;
    SDChar pattern[kPatternRoom] = {};
    SPBytesToString(pattern, pattern8);
    if (!fetchInstallDirectory(search)) return false;
    SPStringConcat(search, pattern);
    return true;
}

// Loaded means here only that the name was built; no file has been touched yet.
ProbeOutcome providerFullName(const SDChar* fileName, SDChar* fullName) {
    // Loaded by its absolute name; the process's current directory is left
    // alone (other threads may be using it, and the loader never looks there).
    SDChar installDirectory[kInstallDirectoryRoom];
    if (!fetchInstallDirectory(installDirectory)) return ProbeOutcome::CannotOpen;
    const size_t directoryLength = std::char_traits<SDChar>::length(installDirectory);
    // Tested before the copy because the directory buffer (260) is larger than the target (256).
    // The 1 is the terminator: a directory of 200 units takes a name of 55, and one of 56 is too
    // long.
    if (directoryLength + std::char_traits<SDChar>::length(fileName) + 1 > kFullNameRoom) {
        return ProbeOutcome::NameTooLong;
    }
    SPStringCopy(fullName, installDirectory);
    SPStringConcat(fullName, fileName);
    return ProbeOutcome::Loaded;
}

ProbeOutcome loadProviderCandidate(const SDChar* fullName, const LibraryCalls& calls, SDModuleEntry& entry,
                                   const char*& detail) {
    // Cleared up front, so every failing return leaves `library` null.
    entry = SDModuleEntry{};
    if (HostFileOpenTest(fullName) == 0) return ProbeOutcome::CannotOpen;
    entry.library = calls.open(fullName);
    if (entry.library == nullptr) {
        detail = HostLastLoadError();
        return ProbeOutcome::NotALibrary;
    }
    entry.getSchemaCount = lookUp<SDGetSchemaCountFn>(entry.library, "SDGetSchemaCount");
    entry.getSchemaInfo = lookUp<SDGetSchemaInfoFn>(entry.library, "SDGetSchemaInfo");
    if (entry.getSchemaCount != nullptr && entry.getSchemaInfo != nullptr) return ProbeOutcome::Loaded;

    // At least one lookup failed here, so finding one name means that the other is missing. The
    // texts are literals and stay valid after the library is closed.
    detail = entry.getSchemaCount != nullptr  ? "SDGetSchemaInfo"
             : entry.getSchemaInfo != nullptr ? "SDGetSchemaCount"
                                              : "SDGetSchemaCount and SDGetSchemaInfo";
    // Closed before the entry is cleared, since the entry holds the only copy of the handle.
    calls.close(entry.library);
    entry = SDModuleEntry{};
    return ProbeOutcome::MissingEntryPoint;
}

SchemaRule judgeSchema(const SDSchemaInfo& info) {
    for (const RuleCheck& check : kRuleChecks) {
        if (!check.holds(info)) return check.rule;
    }
    return SchemaRule::Accepted;
}

// Accepted has no row in the table, so it falls through to the last return.
const char* schemaRuleText(SchemaRule rule) {
    for (const RuleCheck& check : kRuleChecks) {
        if (check.rule == rule) return check.text;
    }
    return "accepted";
}

}  // namespace tavsd::internal
