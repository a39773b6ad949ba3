// A small element tree of one XML file, read with expat: what the schema and
// catalog readers walk. Names are split into namespace URI and local name;
// each element keeps the namespace declarations made on it, so that QName
// values (type="xs:int") resolve against the element's scope.
#ifndef TAVSD_XSD_XML_TREE_H
#define TAVSD_XSD_XML_TREE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavsd::xsd {

struct XmlElement {
    std::string uri;
    std::string local;
    // Attributes without a namespace by local name; qualified ones as "{uri}local".
    std::vector<std::pair<std::string, std::string>> attributes;
    // Declarations made on this element: prefix ("" for the default) to URI.
    std::vector<std::pair<std::string, std::string>> namespaces;
    std::vector<std::unique_ptr<XmlElement>> children;
    const XmlElement* parent = nullptr;
    uint32_t line = 0;
    uint32_t column = 0;

    const std::string* attribute(std::string_view name) const;
    // The URI bound to prefix in this element's scope ("xml" is always bound).
    std::optional<std::string> namespaceOf(std::string_view prefix) const;
    bool is(std::string_view namespaceUri, std::string_view localName) const {
        return uri == namespaceUri && local == localName;
    }
};

struct XmlParseError {
    uint32_t line = 0;
    uint32_t column = 0;
    std::string message;
};

// The largest file read, and the deepest nesting: past either the file is
// refused with a message, so a hostile file costs bounded time and memory.
inline constexpr uint64_t kMaxXmlFileBytes = 64u << 20;
inline constexpr uint32_t kMaxXmlDepth = 256;

// Reads path into a tree. External entities and the external DTD subset
// are never read; internal entities expand within expat's amplification
// limit (schemas such as XML Signature's declare a few).
std::unique_ptr<XmlElement> parseXmlFile(const std::string& path, XmlParseError& error);
// The same over text in memory (tests, fuzzing).
std::unique_ptr<XmlElement> parseXmlText(std::string_view text, XmlParseError& error);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_XML_TREE_H
