// What a loaded set holds once read: per namespace, the names with their ids
// and hash tables for the lookups, and the simple types the converters check.
#ifndef TAVSD_XSD_SET_MODEL_H
#define TAVSD_XSD_SET_MODEL_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "simple_types.h"
#include "tavsd_xsd/schema_set.h"

namespace tavsd::xsd {

// Local ids of one namespace: elements from 1, then attributes; the field is
// 14 bits wide.
inline constexpr uint32_t kMaxLocalId = 0x3FFF;

class RuntimeSchema {
public:
    std::string uri;
    std::u16string uri16;
    std::u16string prefix16;
    uint16_t namespaceNumber = 0;
    uint32_t elementCount = 0;

    // By local id (index 0 unused).
    std::vector<std::u16string> names;
    std::vector<SDStringRef> nameRecords;
    std::vector<SDId> ids;
    std::vector<const SimpleType*> types;  // attributes; null for elements

    // Adds a name; returns its local id (0 when the id space is full).
    uint32_t addElement(std::u16string name);
    uint32_t addAttribute(std::u16string name, uint32_t code, const SimpleType* type);
    // Attribute local id allowed on element local id (0: on every element,
    // for the namespace's global attributes).
    void allow(uint32_t element, uint32_t attribute);
    // Builds the hash tables and name records; after it the schema is
    // read-only.
    void seal();

    SDResult nameFromId(SDId id, const SDStringRef** name) const;
    SDResult elementIdFromName(const SDChar* name, SDId* id) const;
    SDResult attributeIdFromName(SDId element, const SDChar* name, SDId* id) const;
    SDResult fromString58(SDId id, const SDChar* text, void* value) const;
    SDResult fromString59(SDId id, const SDChar* text, void* value) const;
    SDResult toString58(SDId id, const void* value, SDStringRef* out) const;
    SDResult toString59(SDId id, const void* value, SDStringRef* out) const;

    const SimpleType* attributeType(SDId id) const;

private:
    // The append that addElement and addAttribute share: the name, its id
    // (code and local id) and its type.
    uint32_t addName(std::u16string name, uint32_t code, const SimpleType* type);
    struct Allowed {
        uint32_t element;
        uint32_t attribute;
    };
    std::vector<Allowed> allowed_;
    // Open addressing; a slot holds a local id (elements) or an index into
    // allowed_ plus one (attributes); 0 is empty.
    std::vector<uint32_t> elementSlots_;
    std::vector<uint32_t> attributeSlots_;
    std::vector<uint32_t> nameHashes_;  // by local id
    uint32_t elementMask_ = 0;
    uint32_t attributeMask_ = 0;
};

struct SchemaSet::Impl {
    std::vector<Diagnostic> diagnostics;
    std::vector<FileSummary> files;
    std::vector<NamespaceSummary> namespaces;
    std::vector<std::unique_ptr<RuntimeSchema>> schemas;  // same order as namespaces
    std::deque<SimpleType> types;                         // stable addresses

    const RuntimeSchema* schemaOf(std::u16string_view uri) const;
};

// Reads the set (schema_reader.cpp).
void readSchemaSet(const std::vector<std::string>& paths, const LoadOptions& options, SchemaSet::Impl& set);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_SET_MODEL_H
