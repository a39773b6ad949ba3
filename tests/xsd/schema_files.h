// Schema files written for one test into a folder of their own, removed
// with the folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tavsd_xsd/schema_set.h"

namespace xsdtest {

inline constexpr const char* kHead =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' elementFormDefault='qualified' ";

class SchemaFolder {
public:
    SchemaFolder() {
        char name[] = "/tmp/tavsd-xsd-XXXXXX";
        const char* made = mkdtemp(name);
        folder_ = made != nullptr ? made : "/tmp";
    }
    ~SchemaFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SchemaFolder(const SchemaFolder&) = delete;
    SchemaFolder& operator=(const SchemaFolder&) = delete;

    // Writes text to name inside the folder (sub-folders made as needed);
    // returns the full path.
    std::string write(const std::string& name, const std::string& text) const {
        std::string path = folder_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return path;
    }
    const std::string& path() const { return folder_; }

private:
    std::string folder_;
};

// A schema of namespace ns with the given declarations.
inline std::string schema(const std::string& ns, const std::string& body, const std::string& extra = "") {
    return std::string(kHead) + "targetNamespace='" + ns + "' xmlns:t='" + ns + "' " + extra + ">" + body +
           "</xs:schema>";
}

inline std::string allDiagnostics(const tavsd::xsd::SchemaSet& set) {
    std::string text;
    for (const auto& diagnostic : set.diagnostics()) text += tavsd::xsd::formatDiagnostic(diagnostic) + "\n";
    return text;
}

inline bool hasDiagnostic(const tavsd::xsd::SchemaSet& set, const std::string& part) {
    return allDiagnostics(set).find(part) != std::string::npos;
}

// The id of element/attribute in the set's namespace ns, through the
// record's callbacks (the set must be served).
struct Lookup {
    const tavsd::xsd::SchemaSet& set;
    uint32_t index = 0;
    SDSchemaInfo info{};

    Lookup(const tavsd::xsd::SchemaSet& s, const std::string& ns) : set(s) {
        for (uint32_t i = 0; i < set.namespaces().size(); ++i) {
            if (set.namespaces()[i].uri == ns) index = i;
        }
        set.fill(index, &info);
    }
    SDResult element(const std::u16string& name, SDId* id) const { return info.getElementIdFromName(name.c_str(), id); }
    SDResult attribute(const std::u16string& element, const std::u16string& name, SDId* id) const {
        SDId elementId = 0;
        if (info.getElementIdFromName(element.c_str(), &elementId) != SD_OK) return SDERR_NOTFOUND;
        return info.getAttributeIdFromName(elementId, name.c_str(), id);
    }
};

}  // namespace xsdtest
