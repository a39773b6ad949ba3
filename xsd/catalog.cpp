/*
 * Reads OASIS catalog files into four lists of from/to pairs and answers identifier lookups from
 * them. load has to run before the resolve calls, and a further load adds to the same lists.
 * loadOne takes the entries of one file, turns their targets into paths with localPath, and then
 * recurses into the catalogs it names. Among equal matches the earlier entry wins, so the order of
 * the files is their priority.
 */
#include "catalog.h"

#include <algorithm>

#include "xml_tree.h"

namespace tavsd::xsd {

namespace {

constexpr std::string_view kCatalogNamespace = "urn:oasis:names:tc:entity:xmlns:xml:catalog";
// Files passed to load have depth 0, so a chain is followed down to depth 16 and refused at 17.
constexpr uint32_t kMaxNesting = 16;

// Returns -1 for anything but a hex digit, which percentDecoded uses as its test.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass, so "%41" gives 'A' (4 * 16 + 1 = 65) and "%2541" gives "%41", not 'A'. A
// '%' without two hex digits after it is kept as it stands.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// True if letters, digits, '+', '-' or '.', starting with a letter, stand before the first colon.
// localPath tests the file: forms first, so what passes here is some other scheme.
bool hasScheme(const std::string& reference) {
    size_t colon = reference.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" is no scheme here, nor is none
    for (size_t i = 0; i < colon; ++i) {
        char c = reference[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> localPath(const std::string& reference, const std::string& baseFile) {
    std::string path;
    if (reference.rfind("file://", 0) == 0) {
        std::string rest = reference.substr(7);
        // Drops only the nine letters of the host name and keeps the slash, which the next test
        // requires; any other host is refused there.
        if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
        if (rest.empty() || rest[0] != '/') return std::nullopt;
        path = percentDecoded(rest);
    } else if (reference.rfind("file:", 0) == 0) {
        path = percentDecoded(reference.substr(5));
    } else if (hasScheme(reference)) {
        return std::nullopt;
    } else {
        path = percentDecoded(reference);
    }
    size_t cut = path.find_first_of("?#");
    if (cut != std::string::npos) path.resize(cut);
    if (path.empty()) return std::nullopt;
    if (path[0] == '/') return path;
    // A relative path replaces the last part of baseFile: "a%20b.xsd" against "/s/x.xsd" gives
    // "/s/a b.xsd". With no slash in baseFile it stays relative to the working directory.
    size_t slash = baseFile.rfind('/');
    return (slash == std::string::npos ? std::string() : baseFile.substr(0, slash + 1)) + path;
}

void Catalogs::load(const std::vector<std::string>& files, std::vector<Diagnostic>& diagnostics) {
    for (const std::string& file : files) loadOne(file, diagnostics, 0);
}

void Catalogs::loadOne(const std::string& file, std::vector<Diagnostic>& diagnostics, uint32_t depth) {
    // Paths are compared as spelled. This comes before the limits, so naming a catalog again is
    // silent and not an error.
    if (std::find(read_.begin(), read_.end(), file) != read_.end()) return;
    if (read_.size() >= kMaxCatalogs || depth > kMaxNesting) {
        diagnostics.push_back({Severity::Error, file, 0, 0,
                               "more than " + std::to_string(kMaxCatalogs) + " catalogs, or nested too deeply",
                               "catalog"});
        return;
    }
    // Recorded before parsing, so catalogs that name each other end the recursion, and a file that
    // fails counts towards the limit and is not tried again.
    read_.push_back(file);
    XmlParseError error;
    std::unique_ptr<XmlElement> root = parseXmlFile(file, error);
    if (root == nullptr) {
        diagnostics.push_back({Severity::Error, file, error.line, error.column, error.message, "catalog"});
        return;
    }
    if (!root->is(kCatalogNamespace, "catalog")) {
        diagnostics.push_back({Severity::Error, file, root->line, root->column,
                               "not an OASIS XML catalog (root element '" + root->local + "')", "catalog"});
        return;
    }
    // Entries in document order, groups flattened; targets are taken
    // against the catalog's own folder.
    std::vector<const XmlElement*> pending{root.get()};
    std::vector<std::string> next;
    while (!pending.empty()) {
        const XmlElement* element = pending.back();
        pending.pop_back();
        // The stack gives back the last element pushed, so pushing in reverse takes sibling groups
        // in document order.
        for (auto it = element->children.rbegin(); it != element->children.rend(); ++it) {
            if ((*it)->uri == kCatalogNamespace && (*it)->local == "group") pending.push_back(it->get());
        }
        for (const auto& child : element->children) {
            if (child->uri != kCatalogNamespace) continue;
            // Adds one pair to the given list. A missing attribute is an error, a target that is
            // not local only a note; either way just this entry is dropped and the walk goes on.
            auto entry = [&](const char* fromAttribute, const char* toAttribute, std::vector<Entry>& into) {
                const std::string* from = child->attribute(fromAttribute);
                const std::string* to = child->attribute(toAttribute);
                if (from == nullptr || to == nullptr) {
                    diagnostics.push_back(
                        {Severity::Error, file, child->line, child->column,
                         "catalog entry '" + child->local + "' without " + fromAttribute + " or " + toAttribute,
                         "catalog entry"});
                    return;
                }
                std::optional<std::string> target = localPath(*to, file);
                if (!target) {
                    diagnostics.push_back({Severity::Note, file, child->line, child->column,
                                           "catalog target '" + *to + "' is not a local file", "catalog entry"});
                    return;
                }
                into.push_back({*from, *target});
            };
            const std::string& kind = child->local;
            if (kind == "system")
                entry("systemId", "uri", system_);
            else if (kind == "uri")
                entry("name", "uri", uri_);
            else if (kind == "rewriteSystem")
                entry("systemIdStartString", "rewritePrefix", rewriteSystem_);
            else if (kind == "rewriteURI")
                entry("uriStartString", "rewritePrefix", rewriteUri_);
            else if (kind == "nextCatalog") {
                const std::string* catalog = child->attribute("catalog");
                std::optional<std::string> target = catalog ? localPath(*catalog, file) : std::nullopt;
                if (target) next.push_back(*target);
            }
        }
    }
    // Followed only after this file's own entries are stored, so those come before the ones of the
    // catalogs it names.
    for (const std::string& nextFile : next) loadOne(nextFile, diagnostics, depth + 1);
}

std::optional<std::string> Catalogs::resolve(const std::vector<Entry>& exact, const std::vector<Entry>& rewrite,
                                             const std::string& id) {
    // An exact match beats every rewrite rule, however long its prefix.
    for (const Entry& entry : exact) {
        if (entry.from == id) return entry.to;
    }
    const Entry* best = nullptr;
    for (const Entry& entry : rewrite) {
        // The strict comparison keeps the earlier of two equally long prefixes.
        if (id.rfind(entry.from, 0) == 0 && (best == nullptr || entry.from.size() > best->from.size())) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    std::string target = best->to;
    // Joins target and remainder with a slash if the target lacks one: prefix "urn:a:" to "/s"
    // turns "urn:a:b.xsd" into "/s/b.xsd". The empty test guards back(), which is undefined on an
    // empty string.
    if (!target.empty() && target.back() != '/') target += '/';
    return target + id.substr(best->from.size());
}

std::optional<std::string> Catalogs::resolveSystem(const std::string& id) const {
    return resolve(system_, rewriteSystem_, id);
}

std::optional<std::string> Catalogs::resolveUri(const std::string& id) const { return resolve(uri_, rewriteUri_, id); }

}  // namespace tavsd::xsd
