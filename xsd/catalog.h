// OASIS XML catalogs: the entries that map a schema's system identifier or
// URI (often a namespace name or a remote address) to a local file.
#ifndef TAVSD_XSD_CATALOG_H
#define TAVSD_XSD_CATALOG_H

#include <optional>
#include <string>
#include <vector>

#include "tavsd_xsd/schema_set.h"

namespace tavsd::xsd {

class Catalogs {
public:
    // Reads each file and the catalogs its nextCatalog entries name (each
    // once, at most kMaxCatalogs in all); problems become diagnostics.
    void load(const std::vector<std::string>& files, std::vector<Diagnostic>& diagnostics);

    // The local file for a system identifier (system, then rewriteSystem by
    // the longest prefix) or a URI (uri, then rewriteURI); only file names
    // and file: URIs are answered.
    std::optional<std::string> resolveSystem(const std::string& id) const;
    std::optional<std::string> resolveUri(const std::string& id) const;

    static constexpr size_t kMaxCatalogs = 64;

private:
    struct Entry {
        std::string from;
        std::string to;  // a path
    };
    std::vector<Entry> system_, rewriteSystem_, uri_, rewriteUri_;
    std::vector<std::string> read_;

    void loadOne(const std::string& file, std::vector<Diagnostic>& diagnostics, uint32_t depth);
    static std::optional<std::string> resolve(const std::vector<Entry>& exact, const std::vector<Entry>& rewrite,
                                              const std::string& id);
};

// A local path for a reference (a relative or absolute name, or a file:
// URI), taken against the folder of base; nullopt for other URIs.
std::optional<std::string> localPath(const std::string& reference, const std::string& baseFile);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_CATALOG_H
