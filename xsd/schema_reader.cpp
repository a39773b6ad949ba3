// Reading a set of schema files: the files and folders named, then their
// includes and imports (by namespace among the files read, then beside the
// importing file, then through the catalogs), the global components of
// every file, and from them each namespace's elements and attributes with
// their simple types.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "catalog.h"
#include "lexical_forms.h"
#include "regex_translation.h"
#include "set_model.h"
#include "tavsd/tavsd.h"
#include "xml_tree.h"

namespace tavsd::xsd {

namespace {

// Turns schema files on disk into sealed RuntimeSchema objects, one for each namespace served,
// with summaries and diagnostics beside them. Reader::run works in passes whose order matters:
// read the files named, follow references while the document list grows, register global
// components, build elements and attributes, then number and emit the namespaces. The component
// tables must be full before building, because a name may be declared in a file read later. Types
// are resolved on demand and remembered by XML node, and a shared set of nodes in progress stops
// cycles. Failures become diagnostics and reading goes on.
constexpr std::string_view kXs = kXsdNamespace;
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// Past these the set's reading stops following: a chain of types, groups or
// substitution heads, and the enumeration values of one type.
constexpr uint32_t kMaxResolutionDepth = 64;
constexpr size_t kMaxEnumerations = 10000;
// Counts documents kept, so a file without a namespace that is included by three namespaces counts
// three times.
constexpr size_t kMaxFiles = 4096;
// Namespace numbers 1 to 64 are the well-known ones.
constexpr uint32_t kFirstNumber = 65;
// 65471 numbers: kFirstNumber plus a remainder of this range lies between 65 and 65535, which fits
// the uint16_t that finish stores.
constexpr uint32_t kNumberRange = 65536 - kFirstNumber;

// UTF-8 to UTF-16. The first byte gives the length of the sequence and each byte after it adds six
// bits. The text is taken to be valid UTF-8; the bound on i + k just keeps the loop inside it.
std::u16string widen(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Strips the length marker from the first byte, leaving the mask 0x1F, 0x0F or 0x07 for
        // two, three or four bytes.
        if (length > 1) c &= 0xFFu >> (length + 1);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // Beyond the 16-bit range a character becomes a surrogate pair. U+1F600 less 0x10000 is
        // 0xF600, which gives 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Follows links and removes '.' and '..', so that one file reached by two routes gives one string.
// Empty when the path cannot be resolved, for example because nothing exists there; callers test
// for that.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return std::string();
    return resolved;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True for a path strictly below root. Both must be canonical. The separator test keeps /a/bc from
// counting as below /a/b; a root of "/" already ends in the separator.
bool under(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
    return root.back() == '/' || path[root.size()] == '/';
}

// FNV-1a over the bytes. finish derives namespace numbers from it, so a change here would change
// the number of nearly every namespace.
uint32_t fnv1a(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// One reading of a schema file. A file without a target namespace may be read several times, once
// for each namespace that includes it. Reader holds documents by unique_ptr, so pointers to them
// stay good while the list grows.
struct Document {
    std::string path;  // as opened
    std::string canonicalPath;
    std::unique_ptr<XmlElement> root;
    std::string targetNamespace;  // effective: a chameleon include takes its includer's
    bool chameleon = false;
    bool elementsQualified = false;
    bool attributesQualified = false;
    // An index into set_.files and not a pointer, since that list grows as more files are read.
    size_t fileIndex = 0;
    // Set for includes alone. Named and imported files have null here, which ends the chain that
    // the cycle test in include climbs.
    const Document* includedFrom = nullptr;
};

// A global declaration with the document it stands in. Both are needed: form defaults and a
// chameleon's namespace come from the declaring file, not from the one that refers to it.
struct Component {
    const XmlElement* node = nullptr;
    Document* document = nullptr;
};

// One attribute as seen from a type, group or namespace. Once attributeDeclaration has accepted
// it, type is set: an unknown type has been replaced by string.
struct AttributeUse {
    std::string name;
    std::string ns;  // "" for an unqualified (local) attribute
    const SimpleType* type = nullptr;
    // Kept in the list while types are derived, so that it can displace an inherited attribute;
    // addElement drops it at the end.
    bool prohibited = false;
    const XmlElement* node = nullptr;
    Document* document = nullptr;
};

// One element name of a namespace. Global and local declarations of the same name share the entry,
// and their attributes are merged.
struct ElementBuild {
    std::string name;
    std::vector<AttributeUse> attributes;
};

// What is gathered for one namespace over all its documents before makeSchema turns it into a
// RuntimeSchema. The vectors keep the order of discovery; the index maps give positions in them
// and keep names unique.
struct NamespaceBuild {
    std::string uri;
    std::string prefix;
    std::vector<ElementBuild> elements;
    std::unordered_map<std::string, size_t> elementIndex;
    std::vector<AttributeUse> globalAttributes;
    std::unordered_map<std::string, size_t> globalIndex;
    // The file of the first document built for this namespace. It names a file in set-wide
    // diagnostics and decides the order of the schemas.
    size_t firstFile = SIZE_MAX;
};

using Table = std::unordered_map<std::string, Component>;

// Table key for a qualified name. The separator is a character that XML 1.0 does not allow, so
// namespace "ab" with name "c" and namespace "a" with name "bc" cannot give the same key.
std::string key(std::string_view ns, std::string_view local) {
    std::string k(ns);
    k += '\x01';
    k += local;
    return k;
}

// For messages and type names, as in "{uri}local". Tables use key instead.
std::string displayName(std::string_view ns, std::string_view local) {
    if (ns == kXs) return "xs:" + std::string(local);
    if (ns.empty()) return std::string(local);
    return "{" + std::string(ns) + "}" + std::string(local);
}

// The state of one load. The private tables point into the XML trees owned by documents_, so they
// are of use only while the Reader lives; results meant to last go into set_.
class Reader {
public:
    Reader(const LoadOptions& options, SchemaSet::Impl& set) : options_(options), set_(set) {}

    void run(const std::vector<std::string>& paths) {
        catalogs_.load(options_.catalogs, set_.diagnostics);
        for (const std::string& root : options_.allowedRoots) {
            // A root that does not resolve is dropped; as an empty string it would match nothing
            // anyway.
            std::string resolved = canonical(root);
            if (!resolved.empty()) roots_.push_back(resolved);
        }
        std::vector<std::string> files;
        for (const std::string& path : paths) expand(path, files);
        for (const std::string& file : files) {
            std::string resolved = canonical(file);
            if (!resolved.empty()) {
                size_t slash = resolved.rfind('/');
                // The folder of each named file becomes a permitted root, so files can refer to
                // their neighbours. /s/a.xsd adds /s; /a.xsd adds "/", where cutting at the slash
                // would leave nothing.
                roots_.push_back(resolved.substr(0, slash == 0 ? 1 : slash));
            }
        }
        // All named files are read before any reference is followed, so an import of a namespace
        // among them is met without looking at its schemaLocation.
        for (const std::string& file : files) readFile(file, true, nullptr, "");
        // Includes and imports; documents read here append to the list.
        for (size_t i = 0; i < documents_.size(); ++i) followReferences(*documents_[i]);
        // A separate pass over all documents: buildDocument may need a type, group or attribute
        // from a document further down the list.
        for (auto& document : documents_) collectGlobals(*document);
        for (auto& document : documents_) buildDocument(*document);
        finish();
    }

private:
    const LoadOptions& options_;
    SchemaSet::Impl& set_;
    Catalogs catalogs_;
    // Canonical folders below which a schemaLocation may lead: the allowed roots, then the folders
    // of the named files.
    std::vector<std::string> roots_;
    std::vector<std::unique_ptr<Document>> documents_;
    // Keyed by canonical path, '\x01' and, for a chameleon reading, the namespace it took. Other
    // documents have nothing after the separator.
    std::map<std::string, Document*> byCanonical_;
    // Global components by key(). Simple and complex types share types_, because in XML Schema
    // they share one set of names.
    Table types_, elements_, attributes_, attributeGroups_, groups_;
    std::map<std::string, NamespaceBuild> namespaces_;
    // Results of simpleTypeOf by node, null included, so a type that failed is neither derived nor
    // reported again.
    std::unordered_map<const XmlElement*, const SimpleType*> simpleTypes_;
    // Nodes being resolved at the moment, shared by simple types, complex types and attribute
    // groups. Meeting one again means a cycle.
    std::set<const XmlElement*> resolving_;
    // Finished attribute lists of both complex types and attribute groups; the node as key keeps
    // them apart.
    std::unordered_map<const XmlElement*, std::vector<AttributeUse>> attributeSets_;
    std::map<std::string, const SimpleType*> builtins_;
    // Content models already searched for local elements. It keeps a group used by many types from
    // being counted repeatedly, and ends recursive groups.
    std::set<const XmlElement*> walked_;

    // Without a document the path is left empty, and without a node the position is 0:0.
    // passedOver names what the reading leaves out as a result, and stays empty when nothing is
    // lost.
    void report(Severity severity, const Document* document, const XmlElement* node, std::string message,
                std::string passedOver = {}) {
        set_.diagnostics.push_back({severity, document != nullptr ? document->path : std::string(),
                                    node != nullptr ? node->line : 0, node != nullptr ? node->column : 0,
                                    std::move(message), std::move(passedOver)});
    }

    // Turns a path into files to read. Anything that is not a folder is passed on as it stands, so
    // a missing file is reported by readFile. Subfolders are not entered.
    void expand(const std::string& path, std::vector<std::string>& files) {
        if (!isDirectory(path)) {
            files.push_back(path);
            return;
        }
        DIR* folder = opendir(path.c_str());
        if (folder == nullptr) {
            set_.diagnostics.push_back({Severity::Error, path, 0, 0, "cannot read the folder", "folder"});
            return;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            // Longer than four characters, so a file named just ".xsd" is left out.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xsd") == 0) names.push_back(name);
        }
        closedir(folder);
        // readdir gives no fixed order. Sorting makes the result repeatable, which matters because
        // the first of two equal declarations holds.
        std::sort(names.begin(), names.end());
        std::string prefix = path.back() == '/' ? path : path + "/";
        for (const std::string& name : names) {
            if (isRegularFile(prefix + name)) files.push_back(prefix + name);
        }
    }

    // Gives the document for a path, reading it when needed; null after a failure, which is
    // reported here. chameleonNs is the namespace taken over if the file declares none, and is
    // empty for named and imported files.
    Document* readFile(const std::string& path, bool named, const Document* includer, const std::string& chameleonNs) {
        std::string resolved = canonical(path);
        // A file without a target namespace is read once per namespace that
        // includes it (a chameleon include takes the includer's).
        std::string readKey = resolved + '\x01' + chameleonNs;
        if (!resolved.empty()) {
            // A file that declares its own namespace is stored without a suffix, whoever asked for
            // it, so this finds it for any includer. A hit with no namespace does not do here: the
            // includer's namespace may call for a reading of its own.
            auto found = byCanonical_.find(resolved + '\x01');
            if (found != byCanonical_.end() && !found->second->targetNamespace.empty()) return found->second;
            found = byCanonical_.find(readKey);
            if (found != byCanonical_.end()) return found->second;
        }
        if (documents_.size() >= kMaxFiles) {
            set_.diagnostics.push_back(
                {Severity::Error, path, 0, 0, "more than " + std::to_string(kMaxFiles) + " files", "file"});
            return nullptr;
        }
        size_t fileIndex = set_.files.size();
        // Entered before parsing, so a file that fails still appears in the summaries. The
        // reference below holds because nothing is appended to set_.files until this function
        // returns.
        set_.files.push_back({});
        FileSummary& summary = set_.files.back();
        summary.path = path;
        summary.named = named;
        XmlParseError error;
        std::unique_ptr<XmlElement> root = parseXmlFile(path, error);
        if (root == nullptr) {
            set_.diagnostics.push_back({Severity::Error, path, error.line, error.column, error.message, "file"});
            return nullptr;
        }
        if (!root->is(kXs, "schema")) {
            set_.diagnostics.push_back({Severity::Error, path, root->line, root->column,
                                        "not an XML Schema file (root element '" + root->local + "')", "file"});
            return nullptr;
        }
        auto document = std::make_unique<Document>();
        document->path = path;
        document->canonicalPath = resolved;
        document->fileIndex = fileIndex;
        document->includedFrom = includer;
        const std::string* target = root->attribute("targetNamespace");
        if (target != nullptr && !target->empty()) {
            document->targetNamespace = *target;
        } else if (!chameleonNs.empty()) {
            // From here on the document counts as one of the includer's namespace; resolveQName
            // relies on the flag to map its unprefixed references.
            document->targetNamespace = chameleonNs;
            document->chameleon = true;
        }
        const std::string* elementForm = root->attribute("elementFormDefault");
        const std::string* attributeForm = root->attribute("attributeFormDefault");
        document->elementsQualified = elementForm != nullptr && *elementForm == "qualified";
        document->attributesQualified = attributeForm != nullptr && *attributeForm == "qualified";
        document->root = std::move(root);
        summary.targetNamespace = document->targetNamespace;
        if (document->targetNamespace.empty()) {
            report(Severity::Note, document.get(), document->root.get(),
                   "the file has no targetNamespace: it is not served on its own (a schema needs a namespace "
                   "name), only as part of each file that includes it",
                   "file");
        } else if (document->targetNamespace == kXmlNamespace || document->targetNamespace == kXsiNamespace) {
            report(Severity::Note, document.get(), document->root.get(),
                   "namespace '" + document->targetNamespace +
                       "' is built into the library; the file is read for "
                       "references only",
                   "");
        }
        Document* raw = document.get();
        documents_.push_back(std::move(document));
        // Must match the two lookups above. A file read without a namespace gets the plain key, so
        // a later include can still read it again under another namespace.
        if (!resolved.empty()) byCanonical_[raw->chameleon ? readKey : resolved + '\x01'] = raw;
        // A file without a namespace was read, but does not count as loaded: it yields no schema
        // of its own.
        set_.files[fileIndex].loaded = !raw->targetNamespace.empty();
        return raw;
    }

    // The path must be canonical, as the roots are; otherwise '..' or a link could make the prefix
    // comparison wrong.
    bool allowed(const std::string& resolved) const {
        for (const std::string& root : roots_) {
            if (under(resolved, root)) return true;
        }
        return false;
    }

    // A schemaLocation beside the referring file, inside the folders named.
    std::optional<std::string> besideFile(const Document& document, const XmlElement& node, const std::string& location,
                                          std::string& why) {
        // Tests in order whether the location is local, exists and lies under a root. why takes
        // the reason for the first that fails, for the caller's message.
        std::optional<std::string> path = localPath(location, document.path);
        if (!path) {
            why = "'" + location + "' is not a local file (nothing is fetched)";
            return std::nullopt;
        }
        std::string resolved = canonical(*path);
        if (resolved.empty()) {
            why = "'" + *path + "' does not exist";
            return std::nullopt;
        }
        if (!allowed(resolved)) {
            why = "'" + resolved + "' is outside the folders named";
            return std::nullopt;
        }
        (void)node;
        return resolved;
    }

    // Tries the ids in the order given, each first as a system identifier and then as a URI. An
    // answer that is not a regular file is ignored and the search goes on.
    std::optional<std::string> throughCatalog(const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            if (id.empty()) continue;
            for (auto answer : {catalogs_.resolveSystem(id), catalogs_.resolveUri(id)}) {
                if (answer && isRegularFile(*answer)) return answer;
            }
        }
        return std::nullopt;
    }

    // Chameleon documents do not count: they merely borrow the namespace of an includer and are
    // not its source.
    bool namespaceRead(const std::string& ns) const {
        for (const auto& document : documents_) {
            if (document->targetNamespace == ns && !document->chameleon) return true;
        }
        return false;
    }

    // Looks at the direct children of the schema element, where these references stand. New
    // documents are appended to documents_, and the loop in run reaches them in turn.
    void followReferences(Document& document) {
        for (const auto& child : document.root->children) {
            if (child->uri != kXs) continue;
            const std::string& kind = child->local;
            if (kind == "include" || kind == "redefine" || kind == "override") {
                include(document, *child);
            } else if (kind == "import") {
                import(document, *child);
            }
        }
    }

    void include(Document& document, const XmlElement& node) {
        const std::string* location = node.attribute("schemaLocation");
        if (location == nullptr) {
            report(Severity::Error, &document, &node, node.local + " without schemaLocation", node.local);
            return;
        }
        if (node.local != "include") {
            report(Severity::Note, &document, &node,
                   node.local + " is read as an include: its redefinitions are passed over", node.local + " content");
        }
        std::string why;
        std::optional<std::string> path = besideFile(document, node, *location, why);
        // The catalogs are asked second, so a file beside the includer wins. If both fail, why
        // still holds the reason from the first attempt.
        if (!path) path = throughCatalog({*location});
        if (!path) {
            report(Severity::Error, &document, &node, "cannot include: " + why, "include");
            return;
        }
        // Climbs the chain of includers, starting with this document, so a file that includes
        // itself is caught as well. Two files that include each other end here with a note.
        for (const Document* up = &document; up != nullptr; up = up->includedFrom) {
            if (up->canonicalPath == *path) {
                report(Severity::Note, &document, &node,
                       "include cycle: '" + *path + "' is already being read; read once", "");
                return;
            }
        }
        Document* included = readFile(*path, false, &document, document.targetNamespace);
        // Reported, but the document stays in the list and is served under its own namespace. A
        // file without a namespace has taken this one's, so it does not get here.
        if (included != nullptr && included->targetNamespace != document.targetNamespace) {
            report(Severity::Error, &document, &node,
                   "included file '" + *path + "' has namespace '" + included->targetNamespace + "', not '" +
                       document.targetNamespace + "'",
                   "include");
        }
    }

    // Finds the document for a namespace among those read, then by location, then through the
    // catalogs. Unlike an include it hands on no namespace: the file must declare the one
    // expected.
    void import(Document& document, const XmlElement& node) {
        const std::string* nsAttribute = node.attribute("namespace");
        std::string ns = nsAttribute != nullptr ? *nsAttribute : std::string();
        if (ns == kXs) return;
        // The namespace is already there, so its schemaLocation is not opened. An import of no
        // namespace has nothing to compare and goes on to the location.
        if (!ns.empty() && namespaceRead(ns)) return;
        const std::string* location = node.attribute("schemaLocation");
        std::string why = "no schemaLocation";
        std::optional<std::string> path;
        if (location != nullptr) path = besideFile(document, node, *location, why);
        // The location is asked for first, then the namespace itself. A missing location becomes
        // an empty id, which throughCatalog skips.
        if (!path) path = throughCatalog({location != nullptr ? *location : std::string(), ns});
        if (!path) {
            // The built-in namespaces need no file.
            if (ns == kXmlNamespace || ns == kXsiNamespace) return;
            report(Severity::Error, &document, &node,
                   "import of namespace '" + ns + "' not resolved (" + why +
                       ", and no catalog names it); its types and groups are unknown here",
                   "import");
            return;
        }
        Document* imported = readFile(*path, false, nullptr, "");
        if (imported != nullptr && imported->targetNamespace != ns) {
            report(Severity::Error, &document, &node,
                   "imported file '" + *path + "' has namespace '" + imported->targetNamespace + "', not '" + ns + "'",
                   "import");
        }
    }

    // Registers the named components directly below the schema element. The documents are taken in
    // list order, so among duplicates the one from the earlier document is kept.
    void collectGlobals(Document& document) {
        for (const auto& child : document.root->children) {
            if (child->uri != kXs) continue;
            Table* table = nullptr;
            const std::string& kind = child->local;
            if (kind == "simpleType" || kind == "complexType")
                table = &types_;
            else if (kind == "element")
                table = &elements_;
            else if (kind == "attribute")
                table = &attributes_;
            else if (kind == "attributeGroup")
                table = &attributeGroups_;
            else if (kind == "group")
                table = &groups_;
            // Other children, such as annotations and imports, declare nothing that is looked up
            // by name.
            if (table == nullptr) continue;
            const std::string* name = child->attribute("name");
            if (name == nullptr) {
                report(Severity::Error, &document, child.get(), "global " + kind + " without a name", kind);
                continue;
            }
            // emplace leaves an existing entry alone, which is what makes the first declaration
            // hold.
            auto [it, added] = table->emplace(key(document.targetNamespace, *name), Component{child.get(), &document});
            if (!added && it->second.node != child.get()) {
                report(Severity::Note, &document, child.get(),
                       "second global " + kind + " '" + *name + "'; the first (" + it->second.document->path + ":" +
                           std::to_string(it->second.node->line) + ") holds",
                       kind + " '" + *name + "'");
            }
        }
    }

    // ---- QNames and simple types -----------------------------------------

    bool resolveQName(const Document& document, const XmlElement& node, std::string_view text, std::string& ns,
                      std::string& local) {
        // Attribute values may carry white space around the name; it is cut off before the split
        // at the colon.
        size_t begin = text.find_first_not_of(" \t\r\n");
        size_t end = text.find_last_not_of(" \t\r\n");
        if (begin == std::string_view::npos) return false;
        text = text.substr(begin, end - begin + 1);
        size_t colon = text.find(':');
        std::string prefix = colon == std::string_view::npos ? std::string() : std::string(text.substr(0, colon));
        local = std::string(colon == std::string_view::npos ? text : text.substr(colon + 1));
        // Prefixes are looked up from the node outwards, so a binding on an inner element counts.
        // Without a colon the prefix is empty, which asks for the default namespace.
        std::optional<std::string> bound = node.namespaceOf(prefix);
        if (!bound) {
            report(Severity::Error, &document, &node, "unknown prefix '" + prefix + "' in '" + std::string(text) + "'");
            return false;
        }
        ns = *bound;
        // A chameleon file writes references to its own components without a namespace, but they
        // were registered under the includer's, so the name has to follow.
        if (ns.empty() && document.chameleon) ns = document.targetNamespace;
        return true;
    }

    // Makes the SimpleType for a built-in on first use and shares it afterwards, so equal
    // built-ins are equal pointers. Null for an unknown name. Pointers to elements of set_.types
    // are kept all over, so that container must not move them as it grows.
    const SimpleType* builtinType(const std::string& local) {
        auto found = builtins_.find(local);
        if (found != builtins_.end()) return found->second;
        const BuiltinType* builtin = findBuiltinType(local);
        if (builtin == nullptr) return nullptr;
        SimpleType& type = set_.types.emplace_back();
        type.name = "xs:" + local;
        type.builtin = builtin;
        type.whiteSpace = builtin->whiteSpace;
        if (builtin->listOf != ListOf::None) {
            type.variety = Variety::List;
            type.builtin = nullptr;
            // The list itself has no built-in of its own; its items do. xs:NMTOKENS becomes a list
            // of xs:NMTOKEN, and the other list types take NCName items.
            type.item = builtinType(builtin->listOf == ListOf::Nmtoken ? "NMTOKEN" : "NCName");
        }
        builtins_[local] = &type;
        return &type;
    }

    const SimpleType* stringType() { return builtinType("string"); }

    // The simple type a QName names; null when it names none (reported).
    const SimpleType* simpleTypeByName(const Document& document, const XmlElement& node, const std::string& text,
                                       uint32_t depth) {
        // Built-ins come from builtinType, others from the global table. Each step from one named
        // type to the next adds one to depth, which bounds long chains.
        std::string ns;
        std::string local;
        if (!resolveQName(document, node, text, ns, local)) return nullptr;
        if (ns == kXs) {
            if (const SimpleType* type = builtinType(local)) return type;
            // anyType is no simple type; as an attribute's type it accepts any text, so string
            // stands for it.
            if (local == "anyType") return stringType();
            report(Severity::Error, &document, &node, "unknown built-in type 'xs:" + local + "'");
            return nullptr;
        }
        auto found = types_.find(key(ns, local));
        if (found == types_.end()) {
            report(Severity::Error, &document, &node, "unknown type '" + displayName(ns, local) + "'");
            return nullptr;
        }
        if (found->second.node->local != "simpleType") {
            // A complex type with simple content: its simple type is that of the content.
            return simpleContentType(*found->second.document, *found->second.node, depth + 1);
        }
        return simpleTypeOf(*found->second.document, *found->second.node, displayName(ns, local), depth + 1);
    }

    // Follows the base of the extension or restriction inside simpleContent until a simple type is
    // reached. These nodes are not entered in resolving_, so a cycle among complex types is ended
    // by the depth test and then reported below.
    const SimpleType* simpleContentType(Document& document, const XmlElement& complexType, uint32_t depth) {
        for (const auto& child : complexType.children) {
            if (!child->is(kXs, "simpleContent")) continue;
            for (const auto& derivation : child->children) {
                const std::string* base = derivation->attribute("base");
                if (base != nullptr && depth < kMaxResolutionDepth)
                    return simpleTypeByName(document, *derivation, *base, depth);
            }
        }
        report(Severity::Error, &document, &complexType, "a complex type without simple content used as a simple type");
        return nullptr;
    }

    const XmlElement* firstChild(const XmlElement& node, std::string_view local) {
        for (const auto& child : node.children) {
            if (child->is(kXs, local)) return child.get();
        }
        return nullptr;
    }

    // The gate to deriveSimpleType: it answers from simpleTypes_ when it can, and otherwise guards
    // against depth and cycles. If A restricts B and B restricts A, the second visit to A returns
    // null, and both end up null.
    const SimpleType* simpleTypeOf(Document& document, const XmlElement& node, std::string name, uint32_t depth) {
        auto known = simpleTypes_.find(&node);
        if (known != simpleTypes_.end()) return known->second;
        // Tested before the node enters resolving_, so this return leaves no entry behind that
        // would later pass for a cycle.
        if (depth > kMaxResolutionDepth) {
            report(Severity::Error, &document, &node,
                   "type derivation deeper than " + std::to_string(kMaxResolutionDepth));
            return nullptr;
        }
        if (!resolving_.insert(&node).second) {
            report(Severity::Error, &document, &node, "derivation cycle through type '" + name + "'");
            return nullptr;
        }
        const SimpleType* result = deriveSimpleType(document, node, name, depth);
        resolving_.erase(&node);
        // Null is stored too, so each further use of a broken type fails quietly at this point
        // while the user of the type reports its own loss.
        simpleTypes_[&node] = result;
        return result;
    }

    // The type that a restriction or list is built on: named by the attribute, or given inline as
    // a simpleType child. The attribute wins when both are there.
    const SimpleType* memberType(Document& document, const XmlElement& node, const char* attribute, uint32_t depth,
                                 const std::string& name) {
        const std::string* reference = node.attribute(attribute);
        if (reference != nullptr) return simpleTypeByName(document, node, *reference, depth);
        const XmlElement* inner = firstChild(node, "simpleType");
        if (inner == nullptr) {
            report(Severity::Error, &document, &node, node.local + " without a type");
            return nullptr;
        }
        return simpleTypeOf(document, *inner, "anonymous type in " + name, depth + 1);
    }

    // Creates the type for a restriction, list or union, in that order of search. A restriction or
    // list without a usable base or item gives null; a union survives the loss of single members.
    const SimpleType* deriveSimpleType(Document& document, const XmlElement& node, const std::string& name,
                                       uint32_t depth) {
        if (const XmlElement* restriction = firstChild(node, "restriction")) {
            const SimpleType* base = memberType(document, *restriction, "base", depth, name);
            if (base == nullptr) return nullptr;
            SimpleType& type = set_.types.emplace_back();
            type.name = name;
            // The derived type starts as a copy of what governs the base's values. Its steps are
            // not copied: they stay with the base and are reached through type.base.
            type.variety = base->variety;
            type.builtin = base->builtin;
            type.whiteSpace = base->whiteSpace;
            type.item = base->item;
            type.members = base->members;
            type.base = base;
            // A type derived from an unusable one is unusable for the same reason, since the
            // base's lost facet would apply to it as well.
            type.unusable = base->unusable;
            readFacets(document, *restriction, type);
            return &type;
        }
        if (const XmlElement* list = firstChild(node, "list")) {
            const SimpleType* item = memberType(document, *list, "itemType", depth, name);
            if (item == nullptr) return nullptr;
            SimpleType& type = set_.types.emplace_back();
            type.name = name;
            type.variety = Variety::List;
            type.whiteSpace = WhiteSpace::Collapse;
            type.item = item;
            return &type;
        }
        if (const XmlElement* unionNode = firstChild(node, "union")) {
            // Created before the members are resolved, which may add more types to the set; this
            // reference has to stay good meanwhile.
            SimpleType& type = set_.types.emplace_back();
            type.name = name;
            type.variety = Variety::Union;
            type.whiteSpace = WhiteSpace::Collapse;
            if (const std::string* members = unionNode->attribute("memberTypes")) {
                size_t start = 0;
                while (start < members->size()) {
                    size_t begin = members->find_first_not_of(" \t\r\n", start);
                    if (begin == std::string::npos) break;
                    size_t end = members->find_first_of(" \t\r\n", begin);
                    if (end == std::string::npos) end = members->size();
                    const SimpleType* member =
                        simpleTypeByName(document, *unionNode, members->substr(begin, end - begin), depth);
                    // Order matters: the named members come first, then the inline ones, as in the
                    // schema. A member that cannot be resolved was reported and is left out.
                    if (member != nullptr) type.members.push_back(member);
                    start = end;
                }
            }
            for (const auto& child : unionNode->children) {
                if (!child->is(kXs, "simpleType")) continue;
                const SimpleType* member = simpleTypeOf(document, *child, "anonymous member of " + name, depth + 1);
                if (member != nullptr) type.members.push_back(member);
            }
            if (type.members.empty()) type.unusable = "a union without member types";
            return &type;
        }
        report(Severity::Error, &document, &node, "simple type '" + name + "' has no restriction, list or union");
        return nullptr;
    }

    // For a facet that cannot be applied. Dropping it would accept values the schema forbids, so
    // the type is kept and marked instead. The first reason stays; later ones are just reported.
    void makeUnusable(Document& document, const XmlElement& node, SimpleType& type, const std::string& reason) {
        report(Severity::Error, &document, &node, reason + "; values of type '" + type.name + "' will fail",
               "facet " + node.local);
        if (type.unusable.empty()) type.unusable = reason;
    }

    bool nonNegative(const std::string& text, int64_t& value) {
        // 18 digits always fit an int64_t, whose largest value has 19, so the loop needs no
        // overflow test. Signs and spaces are refused, and "007" gives 7.
        if (text.empty() || text.size() > 18) return false;
        value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return true;
    }

    // Reads one end of a range into bound. The text is kept for all types, with a double beside it
    // for real and instant types. When the value cannot be read, present ends up false and the
    // type becomes unusable.
    void readBound(Document& document, const XmlElement& facet, SimpleType& type, Bound& bound, bool inclusive) {
        bool overflow = false;
        std::u16string wide = widen(*facet.attribute("value"));
        char16_t scratch[1];
        // A first try with no room to write in. If that reports overflow, the second call gets a
        // buffer as long as the text, which is enough because collapsing never lengthens it.
        std::u16string_view normalised = normaliseWhiteSpace(WhiteSpace::Collapse, wide, scratch, 0, &overflow);
        std::u16string text = overflow ? std::u16string() : std::u16string(normalised);
        if (overflow) {
            std::u16string buffer(wide.size(), u' ');
            text = std::u16string(
                normaliseWhiteSpace(WhiteSpace::Collapse, wide, buffer.data(), buffer.size(), &overflow));
        }
        bound.present = true;
        bound.inclusive = inclusive;
        bound.text = text;
        const BuiltinType* builtin = type.builtin;
        bool ok = true;
        // List and union types have no single built-in, so a range on them is refused.
        if (builtin == nullptr) {
            ok = false;
        } else if (builtin->kind == ValueKind::Decimal) {
            DecimalValue value;
            // The parsed decimal is thrown away: this is a test of the text, and bound.text is
            // what remains for decimals.
            ok = readDecimal(text, value);
        } else if (builtin->kind == ValueKind::Real) {
            ok = SDDoubleFromString(text.c_str(), &bound.real) == SD_OK;
        } else if (builtin->kind == ValueKind::Instant) {
            ok = instantValue(builtin->code, text, bound.real);
        } else {
            makeUnusable(document, facet, type, "range facet " + facet.local + " on a type without an order");
            bound.present = false;
            return;
        }
        if (!ok) {
            makeUnusable(document, facet, type,
                         facet.local + " value '" + *facet.attribute("value") + "' is not of the base type");
            bound.present = false;
        }
    }

    // Gathers the facets of one restriction into one FacetStep. Steps of the base stay separate,
    // so patterns inside a step are alternatives, while those of different derivation steps must
    // each hold.
    void readFacets(Document& document, const XmlElement& restriction, SimpleType& type) {
        FacetStep step;
        bool any = false;
        // whiteSpace first: the enumeration values are kept normalised by it.
        for (const auto& facet : restriction.children) {
            const std::string* value = facet->attribute("value");
            if (!facet->is(kXs, "whiteSpace") || value == nullptr) continue;
            if (*value == "preserve") {
                type.whiteSpace = WhiteSpace::Preserve;
            } else if (*value == "replace") {
                type.whiteSpace = WhiteSpace::Replace;
            } else if (*value == "collapse") {
                type.whiteSpace = WhiteSpace::Collapse;
            } else {
                report(Severity::Error, &document, facet.get(), "whiteSpace value '" + *value + "'",
                       "facet whiteSpace");
            }
        }
        std::vector<std::string> patterns;
        const XmlElement* firstPattern = nullptr;
        for (const auto& facet : restriction.children) {
            if (facet->uri != kXs) continue;
            const std::string& kind = facet->local;
            if (kind == "simpleType" || kind == "annotation") continue;
            const std::string* value = facet->attribute("value");
            if (value == nullptr) {
                // A restriction in simpleContent can carry attributes among its facets; those are
                // read by directAttributes.
                if (kind == "attribute" || kind == "attributeGroup" || kind == "anyAttribute" || kind == "sequence" ||
                    kind == "choice" || kind == "all" || kind == "group") {
                    continue;  // content of a complex restriction, not a facet
                }
                report(Severity::Error, &document, facet.get(), "facet " + kind + " without a value", "facet " + kind);
                continue;
            }
            // Set for any facet with a value, so a restriction that changes nothing adds no empty
            // step.
            any = true;
            int64_t number = 0;
            if (kind == "enumeration") {
                if (step.enumeration.size() >= kMaxEnumerations) {
                    // Reported once: the empty entry added here takes the count to 10001, so
                    // further values pass this test by. The type is unusable by then, and the
                    // extra entry does no harm.
                    if (step.enumeration.size() == kMaxEnumerations) {
                        makeUnusable(document, *facet, type,
                                     "more than " + std::to_string(kMaxEnumerations) + " enumeration values");
                        step.enumeration.emplace_back();
                    }
                    continue;
                }
                std::u16string wide = widen(*value);
                std::u16string buffer(wide.size() + 1, u' ');
                bool overflow = false;
                // Lists and unions are compared in collapsed form. An atomic type uses its own
                // rule, which the first loop has already settled.
                WhiteSpace rule = type.variety == Variety::Atomic ? type.whiteSpace : WhiteSpace::Collapse;
                std::u16string normalised(normaliseWhiteSpace(rule, wide, buffer.data(), buffer.size(), &overflow));
                // Set before the value is tested, so an enumeration whose values are all refused
                // still counts as one and is not taken for a missing facet.
                step.hasEnumeration = true;
                if (type.builtin != nullptr &&
                    (type.builtin->kind == ValueKind::Real || type.builtin->kind == ValueKind::Instant)) {
                    double real = 0;
                    bool ok = type.builtin->kind == ValueKind::Real
                                  ? SDDoubleFromString(normalised.c_str(), &real) == SD_OK
                                  : instantValue(type.builtin->code, normalised, real);
                    if (!ok) {
                        report(Severity::Error, &document, facet.get(),
                               "enumeration value '" + *value + "' is not of the base type", "enumeration value");
                        continue;
                    }
                    // Goes in together with the text below, and a value that fails goes into
                    // neither list, so both keep the same positions.
                    step.enumerationReals.push_back(real);
                }
                step.enumeration.push_back(std::move(normalised));
            } else if (kind == "length" || kind == "minLength" || kind == "maxLength" || kind == "totalDigits" ||
                       kind == "fractionDigits") {
                if (!nonNegative(*value, number)) {
                    makeUnusable(document, *facet, type,
                                 kind + " value '" + *value + "' is not a non-negative integer");
                    continue;
                }
                if (kind == "length")
                    step.length = number;
                else if (kind == "minLength")
                    step.minLength = number;
                else if (kind == "maxLength")
                    step.maxLength = number;
                else if (kind == "totalDigits")
                    step.totalDigits = number;
                else
                    step.fractionDigits = number;
            } else if (kind == "minInclusive" || kind == "minExclusive") {
                readBound(document, *facet, type, step.minimum, kind == "minInclusive");
            } else if (kind == "maxInclusive" || kind == "maxExclusive") {
                readBound(document, *facet, type, step.maximum, kind == "maxInclusive");
            } else if (kind == "whiteSpace") {
                // Read first, above.
            } else if (kind == "pattern") {
                // The patterns are joined after the loop, so trouble with any of them is reported
                // at the first one.
                if (firstPattern == nullptr) firstPattern = facet.get();
                patterns.push_back(*value);
            } else {
                report(Severity::Note, &document, facet.get(), "facet " + kind + " is not checked", "facet " + kind);
            }
        }
        if (!patterns.empty()) {
            std::string joined;
            std::string shown;
            bool ok = true;
            for (const std::string& pattern : patterns) {
                RegexTranslation translation = translateXsdRegex(pattern);
                if (!translation.ok) {
                    // One bad pattern spoils the lot: leaving it out of the alternatives would
                    // refuse values that the schema allows.
                    makeUnusable(document, *firstPattern, type,
                                 "pattern '" + pattern + "' cannot be used: " + translation.error);
                    ok = false;
                    break;
                }
                // Patterns of one step are alternatives in XML Schema: A and B are joined as A|B
                // and compiled once. shown keeps the original spelling for messages.
                joined += (joined.empty() ? "" : "|") + translation.pattern;
                shown += (shown.empty() ? "" : " | ") + pattern;
            }
            if (ok) {
                std::string message;
                step.pattern = compilePattern(joined, message);
                step.patternText = shown;
                if (step.pattern == nullptr) {
                    makeUnusable(document, *firstPattern, type, "pattern '" + shown + "' does not compile: " + message);
                    // The text goes with the pattern, so the step does not name a pattern it does
                    // not hold.
                    step.patternText.clear();
                }
            }
        }
        if (any) type.steps.push_back(std::move(step));
    }

    // ---- Complex types: their attributes ---------------------------------

    void addUse(std::vector<AttributeUse>& uses, AttributeUse use, bool restricting) {
        // Merges one attribute into a list in which name and namespace together are unique. In a
        // restriction the new declaration replaces the inherited one; otherwise the first stays,
        // unless the new one is prohibited. With a and b inherited, a restriction that retypes a
        // and prohibits b leaves the new a and a prohibited b.
        for (AttributeUse& existing : uses) {
            if (existing.name == use.name && existing.ns == use.ns) {
                if (restricting || use.prohibited) existing = use;
                return;
            }
        }
        uses.push_back(std::move(use));
    }

    // The attributes declared directly under node (attribute, attributeGroup).
    void directAttributes(Document& document, const XmlElement& node, std::vector<AttributeUse>& uses, bool restricting,
                          uint32_t depth) {
        // Wildcards and other children are passed over. Group members go through addUse one at a
        // time, so they follow the same replacing rule as attributes written out.
        for (const auto& child : node.children) {
            if (child->is(kXs, "attribute")) {
                AttributeUse use;
                if (attributeDeclaration(document, *child, use, depth)) addUse(uses, std::move(use), restricting);
            } else if (child->is(kXs, "attributeGroup")) {
                const std::string* ref = child->attribute("ref");
                if (ref == nullptr) continue;
                for (AttributeUse& use : attributeGroup(document, *child, *ref, depth + 1))
                    addUse(uses, use, restricting);
            }
        }
    }

    // Fills use from one attribute element, either a ref to a global attribute or a local
    // declaration. False means that it cannot be used and must not be added.
    bool attributeDeclaration(Document& document, const XmlElement& node, AttributeUse& use, uint32_t depth) {
        const std::string* use_ = node.attribute("use");
        use.prohibited = use_ != nullptr && *use_ == "prohibited";
        use.node = &node;
        use.document = &document;
        if (const std::string* ref = node.attribute("ref")) {
            std::string ns;
            std::string local;
            if (!resolveQName(document, node, *ref, ns, local)) return false;
            use.name = local;
            use.ns = ns;
            // The attributes of these two namespaces are not looked up, as their schemas need not
            // have been read; they count as text.
            if (ns == kXmlNamespace || ns == kXsiNamespace) {
                use.type = stringType();
                return true;
            }
            auto found = attributes_.find(key(ns, local));
            if (found == attributes_.end()) {
                report(Severity::Error, &document, &node, "unknown attribute '" + displayName(ns, local) + "'",
                       "attribute '" + local + "'");
                return false;
            }
            use.type = globalAttributeType(found->second, depth);
            return true;
        }
        const std::string* name = node.attribute("name");
        if (name == nullptr) {
            report(Severity::Error, &document, &node, "attribute without name or ref", "attribute");
            return false;
        }
        use.name = *name;
        const std::string* form = node.attribute("form");
        // The attribute's own form overrides the file's default. Just a qualified one gets the
        // target namespace; the rest stay in none and belong to their element.
        bool qualified = form != nullptr ? *form == "qualified" : document.attributesQualified;
        use.ns = qualified ? document.targetNamespace : std::string();
        use.type = attributeTypeOf(document, node, *name, depth);
        return true;
    }

    // Resolves the type in the declaring document, whose prefixes may differ from those of the
    // referring one. The name attribute is there, because collectGlobals skips globals without
    // one.
    const SimpleType* globalAttributeType(const Component& component, uint32_t depth) {
        return attributeTypeOf(*component.document, *component.node, *component.node->attribute("name"), depth);
    }

    // Never null: no type at all means string here, and a type that cannot be resolved falls back
    // to string with a report. Later code calls datatypeCode on the result without testing.
    const SimpleType* attributeTypeOf(Document& document, const XmlElement& node, const std::string& name,
                                      uint32_t depth) {
        const SimpleType* type = nullptr;
        if (const std::string* typeName = node.attribute("type")) {
            type = simpleTypeByName(document, node, *typeName, depth);
        } else if (const XmlElement* inner = firstChild(node, "simpleType")) {
            type = simpleTypeOf(document, *inner, "anonymous type of attribute '" + name + "'", depth + 1);
        } else {
            return stringType();
        }
        if (type == nullptr) {
            report(Severity::Error, &document, &node, "attribute '" + name + "' is read as text: its type is unknown",
                   "type of attribute '" + name + "'");
            return stringType();
        }
        return type;
    }

    // The attributes of a named group, nested groups included. An unknown or circular reference
    // gives an empty list and a report, so the using type keeps its other attributes.
    std::vector<AttributeUse> attributeGroup(Document& document, const XmlElement& node, const std::string& ref,
                                             uint32_t depth) {
        std::string ns;
        std::string local;
        if (!resolveQName(document, node, ref, ns, local)) return {};
        auto found = attributeGroups_.find(key(ns, local));
        if (found == attributeGroups_.end()) {
            report(Severity::Error, &document, &node, "unknown attribute group '" + displayName(ns, local) + "'",
                   "attributeGroup '" + local + "'");
            return {};
        }
        const XmlElement* groupNode = found->second.node;
        auto known = attributeSets_.find(groupNode);
        if (known != attributeSets_.end()) return known->second;
        // The depth test stands first so that, when it fails, the node is not inserted. Otherwise
        // it would stay in resolving_, and a later use would look like a cycle.
        if (depth > kMaxResolutionDepth || !resolving_.insert(groupNode).second) {
            report(Severity::Error, found->second.document, groupNode,
                   "attribute group '" + local + "' refers to itself", "attributeGroup '" + local + "'");
            return {};
        }
        std::vector<AttributeUse> uses;
        directAttributes(*found->second.document, *groupNode, uses, false, depth);
        resolving_.erase(groupNode);
        attributeSets_[groupNode] = uses;
        return uses;
    }

    // Every attribute of a complex type, through its derivation chain.
    std::vector<AttributeUse> complexAttributes(Document& document, const XmlElement& node, uint32_t depth) {
        auto known = attributeSets_.find(&node);
        if (known != attributeSets_.end()) return known->second;
        // A base chain past the depth limit is treated like a cycle. As in attributeGroup, testing
        // the depth first keeps the node out of resolving_.
        if (depth > kMaxResolutionDepth || !resolving_.insert(&node).second) {
            const std::string* name = node.attribute("name");
            report(Severity::Error, &document, &node,
                   "derivation cycle through complex type '" + (name ? *name : std::string("anonymous")) + "'",
                   "base of complex type");
            return {};
        }
        std::vector<AttributeUse> uses;
        const XmlElement* content = firstChild(node, "simpleContent");
        if (content == nullptr) content = firstChild(node, "complexContent");
        if (content != nullptr) {
            const XmlElement* derivation = firstChild(*content, "extension");
            bool restricting = false;
            if (derivation == nullptr) {
                derivation = firstChild(*content, "restriction");
                restricting = true;
            }
            if (derivation != nullptr) {
                // Inherited attributes go in before the type's own, because addUse lets later
                // declarations replace or prohibit earlier ones.
                if (const std::string* base = derivation->attribute("base"))
                    uses = baseAttributes(document, *derivation, *base, depth);
                directAttributes(document, *derivation, uses, restricting, depth);
            }
        }
        // Covers the short form, where attributes stand directly below complexType without a
        // content element.
        directAttributes(document, node, uses, false, depth);
        resolving_.erase(&node);
        attributeSets_[&node] = uses;
        return uses;
    }

    // What a base contributes to a complex type. Built-in and simple types have no attributes, so
    // for them the list is empty and the name is merely checked.
    std::vector<AttributeUse> baseAttributes(Document& document, const XmlElement& node, const std::string& base,
                                             uint32_t depth) {
        std::string ns;
        std::string local;
        if (!resolveQName(document, node, base, ns, local)) return {};
        if (ns == kXs) {
            if (local != "anyType" && findBuiltinType(local) == nullptr) {
                report(Severity::Error, &document, &node, "unknown built-in type 'xs:" + local + "'", "base type");
            }
            return {};
        }
        auto found = types_.find(key(ns, local));
        if (found == types_.end()) {
            report(Severity::Error, &document, &node, "unknown type '" + displayName(ns, local) + "'", "base type");
            return {};
        }
        if (found->second.node->local == "simpleType") {
            // Checked for existence and cycles only: its attributes are none.
            simpleTypeOf(*found->second.document, *found->second.node, displayName(ns, local), depth + 1);
            return {};
        }
        return complexAttributes(*found->second.document, *found->second.node, depth + 1);
    }

    // ---- Elements --------------------------------------------------------

    NamespaceBuild& namespaceOf(const Document& document) {
        // Creates the entry on first use. An empty uri marks a new one, so this must not be called
        // for a document without a namespace; buildDocument turns those away.
        NamespaceBuild& build = namespaces_[document.targetNamespace];
        if (build.uri.empty()) {
            build.uri = document.targetNamespace;
            build.firstFile = document.fileIndex;
        }
        // The first non-empty prefix bound to the namespace on a schema element. While none is
        // found, later documents of the namespace get their chance.
        if (build.prefix.empty()) {
            for (const auto& [prefix, uri] : document.root->namespaces) {
                if (!prefix.empty() && uri == document.targetNamespace) {
                    build.prefix = prefix;
                    break;
                }
            }
        }
        return build;
    }

    // Enters one declaration of an element and spreads its attributes: unqualified ones to the
    // element, qualified ones to the globals of their namespace. Declarations of the same name add
    // to each other.
    void addElement(Document& document, const XmlElement& node, const std::string& name,
                    const std::vector<AttributeUse>& uses) {
        NamespaceBuild& build = namespaceOf(document);
        FileSummary& summary = set_.files[document.fileIndex];
        ++summary.elements;
        // The position offered is the one push_back takes next. For a name already known, emplace
        // ignores it and gives the old position.
        auto [it, added] = build.elementIndex.emplace(name, build.elements.size());
        if (added) build.elements.push_back({name, {}});
        ElementBuild& element = build.elements[it->second];
        for (const AttributeUse& use : uses) {
            // Derivation is over at this point, so a prohibited entry has done its work and is
            // dropped.
            if (use.prohibited) continue;
            if (!use.ns.empty()) {
                // A qualified attribute is looked up in its own namespace,
                // on any element: a local one declared form="qualified"
                // joins that namespace's globals (a ref= names one already).
                auto target = namespaces_.find(use.ns);
                // A namespace that has no entry is not created for the attribute's sake. emplace
                // succeeds for a new name alone, which keeps globalIndex and globalAttributes in
                // step.
                if (target != namespaces_.end() &&
                    target->second.globalIndex.emplace(use.name, target->second.globalAttributes.size()).second) {
                    target->second.globalAttributes.push_back(use);
                }
                continue;
            }
            bool merged = false;
            for (const AttributeUse& existing : element.attributes) {
                if (existing.name != use.name) continue;
                merged = true;
                // The first type stays in force either way. A note is given when the datatype
                // codes differ, as then the id's code would have been another.
                if (existing.type != use.type && existing.type->datatypeCode() != use.type->datatypeCode()) {
                    report(Severity::Note, &document, &node,
                           "attribute '" + use.name + "' of element '" + name +
                               "' is declared with another type elsewhere; the first holds",
                           "attribute '" + use.name + "' of element '" + name + "'");
                }
                break;
            }
            if (!merged) element.attributes.push_back(use);
            ++summary.attributes;
            if (use.type->datatypeCode() != kCodeString) ++summary.typedAttributes;
        }
    }

    // The attributes an element gets from its type: a named one, an inline one or, lacking both,
    // that of its substitution head. An unknown name is reported and gives none.
    std::vector<AttributeUse> elementAttributes(Document& document, const XmlElement& node, uint32_t depth) {
        if (const std::string* typeName = node.attribute("type")) {
            std::string ns;
            std::string local;
            if (!resolveQName(document, node, *typeName, ns, local)) return {};
            if (ns == kXs) {
                if (local != "anyType" && findBuiltinType(local) == nullptr) {
                    report(Severity::Error, &document, &node, "unknown built-in type 'xs:" + local + "'",
                           "type of element");
                }
                return {};
            }
            auto found = types_.find(key(ns, local));
            if (found == types_.end()) {
                report(Severity::Error, &document, &node, "unknown type '" + displayName(ns, local) + "'",
                       "type of element '" + *node.attribute(node.attribute("name") ? "name" : "type") + "'");
                return {};
            }
            if (found->second.node->local == "simpleType") {
                simpleTypeOf(*found->second.document, *found->second.node, displayName(ns, local), depth + 1);
                return {};
            }
            return complexAttributes(*found->second.document, *found->second.node, depth + 1);
        }
        if (const XmlElement* inner = firstChild(node, "complexType")) {
            // An inline type is reached from its element alone, so the elements inside it have to
            // be collected here. Named types are walked by buildDocument.
            walkContent(document, *inner, depth + 1);
            return complexAttributes(document, *inner, depth + 1);
        }
        if (const std::string* head = node.attribute("substitutionGroup");
            head != nullptr && depth < kMaxResolutionDepth) {
            // Without a type of its own, an element takes its head's.
            std::string ns;
            std::string local;
            if (!resolveQName(document, node, *head, ns, local)) return {};
            auto found = elements_.find(key(ns, local));
            if (found == elements_.end()) {
                report(Severity::Error, &document, &node,
                       "unknown substitution group head '" + displayName(ns, local) + "'");
                return {};
            }
            // An element naming itself as head ends here. Longer cycles run until depth reaches
            // kMaxResolutionDepth and then give an empty list.
            if (found->second.node == &node) return {};
            return elementAttributes(*found->second.document, *found->second.node, depth + 1);
        }
        return {};
    }

    // Local element declarations inside a complex type or model group.
    void walkContent(Document& document, const XmlElement& node, uint32_t depth) {
        // Nested content may go four times as deep as a derivation, 256 levels. The insert does
        // the rest: a node already walked is not entered again.
        if (depth > kMaxResolutionDepth * 4 || !walked_.insert(&node).second) return;
        for (const auto& child : node.children) {
            if (child->uri != kXs) continue;
            const std::string& kind = child->local;
            if (kind == "element") {
                // A ref points at a global element, which is entered when its own document is
                // built.
                if (child->attribute("ref") != nullptr) continue;
                const std::string* name = child->attribute("name");
                if (name == nullptr) {
                    report(Severity::Error, &document, child.get(), "element without name or ref", "element");
                    continue;
                }
                const std::string* form = child->attribute("form");
                bool qualified = form != nullptr ? *form == "qualified" : document.elementsQualified;
                // Not served, since a lookup goes by namespace. Its inline type is still searched,
                // because elements further in may be qualified.
                if (!qualified) {
                    report(Severity::Note, &document, child.get(),
                           "local element '" + *name + "' is unqualified (in no namespace)", "element '" + *name + "'");
                    if (const XmlElement* inner = firstChild(*child, "complexType"))
                        walkContent(document, *inner, depth + 1);
                    continue;
                }
                // The attributes are worked out before addElement runs. That may enter elements
                // nested in an inline type, so those come ahead of the one around them.
                addElement(document, *child, *name, elementAttributes(document, *child, depth));
            } else if (kind == "sequence" || kind == "choice" || kind == "all" || kind == "complexContent" ||
                       kind == "simpleContent" || kind == "extension" || kind == "restriction") {
                walkContent(document, *child, depth + 1);
            } else if (kind == "group") {
                const std::string* ref = child->attribute("ref");
                if (ref == nullptr) continue;
                std::string ns;
                std::string local;
                if (!resolveQName(document, *child, *ref, ns, local)) continue;
                auto found = groups_.find(key(ns, local));
                if (found == groups_.end()) {
                    report(Severity::Error, &document, child.get(), "unknown group '" + displayName(ns, local) + "'",
                           "group '" + local + "'");
                    continue;
                }
                // The group is walked with its own document, so its elements go to the namespace
                // and follow the form defaults of the file that declares it.
                walkContent(*found->second.document, *found->second.node, depth + 1);
            }
        }
    }

    // Builds the namespace entry from one document's global declarations. Types and attribute
    // groups are resolved even when nothing uses them, so that their errors are reported.
    void buildDocument(Document& document) {
        if (document.targetNamespace.empty() || document.targetNamespace == kXmlNamespace ||
            document.targetNamespace == kXsiNamespace) {
            return;
        }
        // Makes sure the namespace exists even if the document declares no elements or attributes,
        // so it still gets a schema and a number.
        namespaceOf(document);
        for (const auto& child : document.root->children) {
            if (child->uri != kXs) continue;
            const std::string& kind = child->local;
            const std::string* name = child->attribute("name");
            if (kind == "element" && name != nullptr) {
                addElement(document, *child, *name, elementAttributes(document, *child, 0));
            } else if (kind == "attribute" && name != nullptr) {
                NamespaceBuild& build = namespaceOf(document);
                AttributeUse use;
                use.name = *name;
                use.ns = document.targetNamespace;
                use.type = attributeTypeOf(document, *child, *name, 0);
                // Fails when the name is already there, for instance because an element built
                // earlier referred to this attribute; the first entry stays.
                if (build.globalIndex.emplace(*name, build.globalAttributes.size()).second) {
                    build.globalAttributes.push_back(use);
                    FileSummary& summary = set_.files[document.fileIndex];
                    ++summary.attributes;
                    if (use.type->datatypeCode() != kCodeString) ++summary.typedAttributes;
                }
            } else if (kind == "complexType") {
                walkContent(document, *child, 0);
                complexAttributes(document, *child, 0);
            } else if (kind == "group") {
                walkContent(document, *child, 0);
            } else if (kind == "simpleType" && name != nullptr) {
                simpleTypeOf(document, *child, displayName(document.targetNamespace, *name), 0);
            } else if (kind == "attributeGroup" && name != nullptr) {
                std::vector<AttributeUse> ignored;
                // Run for its diagnostics; the list is thrown away. Elements get a group's
                // attributes through attributeGroup.
                directAttributes(document, *child, ignored, false, 0);
            } else if (kind == "notation" || kind == "annotation" || kind == "include" || kind == "import" ||
                       kind == "redefine" || kind == "override") {
                // Nothing to serve.
            } else if (kind == "defaultOpenContent") {
                report(Severity::Note, &document, child.get(), "defaultOpenContent is not read", kind);
            }
        }
    }

    // ---- Namespaces into schemas -------------------------------------------

    void finish() {
        // Pointers into namespaces_, a std::map, whose entries do not move. Namespaces refused
        // below drop out of this list and get neither number nor schema.
        std::vector<NamespaceBuild*> builds;
        for (auto& [uri, build] : namespaces_) {
            // Measured in UTF-16 units, the form in which the name is served, so a character
            // outside the 16-bit range counts as two.
            if (widen(uri).size() > 255) {
                set_.diagnostics.push_back({Severity::Error, set_.files[build.firstFile].path, 0, 0,
                                            "namespace name longer than 255 characters", "namespace '" + uri + "'"});
                continue;
            }
            builds.push_back(&build);
        }
        if (builds.size() > kMaxSchemas) {
            // The list is still in URI order here, so the namespaces cut off are the last by URI,
            // not the last read.
            for (size_t i = kMaxSchemas; i < builds.size(); ++i) {
                set_.diagnostics.push_back({Severity::Error, set_.files[builds[i]->firstFile].path, 0, 0,
                                            "more than " + std::to_string(kMaxSchemas) + " namespaces in one set",
                                            "namespace '" + builds[i]->uri + "'"});
            }
            builds.resize(kMaxSchemas);
        }
        // Numbers by a hash of the URI, probing upwards in URI order on a
        // collision inside the set (the map is in URI order already).
        std::set<uint32_t> taken;
        std::map<std::string, uint16_t> numbers;
        for (NamespaceBuild* build : builds) {
            // A remainder of 0 gives 65, and the largest, 65470, gives 65535. The number depends
            // on the URI alone unless two in the set collide; then the one later in URI order
            // moves up, wrapping from 65535 to 65.
            uint32_t number = kFirstNumber + fnv1a(build->uri) % kNumberRange;
            uint32_t wanted = number;
            while (taken.count(number)) number = number + 1 >= kFirstNumber + kNumberRange ? kFirstNumber : number + 1;
            if (number != wanted) {
                set_.diagnostics.push_back({Severity::Note, set_.files[build->firstFile].path, 0, 0,
                                            "namespace '" + build->uri + "' takes number " + std::to_string(number) +
                                                ": its own, " + std::to_string(wanted) + ", is taken in this set",
                                            ""});
            }
            taken.insert(number);
            numbers[build->uri] = static_cast<uint16_t>(number);
        }
        // Schemas in the order of the files that declare them.
        std::sort(builds.begin(), builds.end(),
                  [](const NamespaceBuild* a, const NamespaceBuild* b) { return a->firstFile < b->firstFile; });
        // Runs after the sort, while the numbers were given out before it. The order in which
        // files are named thus decides the order of the schemas but not their numbers.
        for (NamespaceBuild* build : builds) makeSchema(*build, numbers[build->uri]);
        for (FileSummary& file : set_.files) {
            auto found = numbers.find(file.targetNamespace);
            // A file whose namespace was refused above has no entry in numbers and keeps its
            // default.
            if (file.loaded && found != numbers.end()) file.namespaceNumber = found->second;
        }
    }

    // Turns one namespace into a sealed schema. Elements are added first, then the attributes with
    // their pairings, and seal comes last because it builds the tables from all of these.
    void makeSchema(NamespaceBuild& build, uint16_t number) {
        auto schema = std::make_unique<RuntimeSchema>();
        schema->uri = build.uri;
        schema->uri16 = widen(build.uri);
        std::u16string prefix = widen(build.prefix);
        // A longer prefix is left out of the schema, while the summary still shows it.
        if (prefix.size() <= 32) schema->prefix16 = prefix;
        schema->namespaceNumber = number;
        NamespaceSummary summary;
        summary.uri = build.uri;
        summary.namespaceNumber = number;
        summary.prefix = build.prefix;
        bool full = false;
        std::vector<uint32_t> elementIds;
        for (const ElementBuild& element : build.elements) {
            uint32_t local = schema->addElement(widen(element.name));
            if (local == 0) full = true;
            // Pushed even when 0, so that positions match build.elements in the loop below.
            elementIds.push_back(local);
        }
        // One id per distinct (name, type): an attribute shared by many
        // elements is one name record.
        std::map<std::pair<std::string, const SimpleType*>, uint32_t> attributeIds;
        auto attributeId = [&](const AttributeUse& use) -> uint32_t {
            // The type is compared by pointer, so "id" as string on three elements is one name
            // with three pairings, while "id" with another type gets a second id. A failed add
            // stays in the map as 0 and is not tried again.
            auto [it, added] = attributeIds.emplace(std::make_pair(use.name, use.type), 0);
            if (added) {
                it->second = schema->addAttribute(widen(use.name), use.type->datatypeCode(), use.type);
                if (it->second == 0) full = true;
            }
            return it->second;
        };
        for (size_t i = 0; i < build.elements.size(); ++i) {
            // The element did not fit into the schema, so its attributes have nothing to be paired
            // with.
            if (elementIds[i] == 0) continue;
            summary.elements++;
            for (const AttributeUse& use : build.elements[i].attributes) {
                uint32_t local = attributeId(use);
                if (local == 0) continue;
                schema->allow(elementIds[i], local);
                summary.attributes++;
                if (use.type->datatypeCode() != kCodeString) summary.typedAttributes++;
            }
        }
        for (const AttributeUse& use : build.globalAttributes) {
            uint32_t local = attributeId(use);
            if (local == 0) continue;
            // Element 0 stands for any element; attributeIdFromName searches these after the
            // element's own.
            schema->allow(0, local);
            summary.attributes++;
            if (use.type->datatypeCode() != kCodeString) summary.typedAttributes++;
        }
        // One report for the namespace, however many names were turned away. Those that did fit
        // are still served.
        if (full) {
            set_.diagnostics.push_back({Severity::Error, set_.files[build.firstFile].path, 0, 0,
                                        "namespace '" + build.uri + "' has more than " + std::to_string(kMaxLocalId) +
                                            " names; the rest are passed over",
                                        "names past the limit"});
        }
        // Nothing may be added after this, since the name records now point into the schema's
        // strings. Moving the unique_ptr below leaves the schema itself where it is.
        schema->seal();
        set_.namespaces.push_back(summary);
        // Pushed together with the summary, so both lists have the same order.
        set_.schemas.push_back(std::move(schema));
    }
};

}  // namespace

// The Reader is a temporary, and the XML trees go with it when the call ends. What is stored in
// set must therefore not point at a node or a Document.
void readSchemaSet(const std::vector<std::string>& paths, const LoadOptions& options, SchemaSet::Impl& set) {
    Reader(options, set).run(paths);
}

}  // namespace tavsd::xsd
