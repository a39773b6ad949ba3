// The lookups that a namespace's callbacks answer: names by hash, ids by
// index, and the converters of codes 58 and 59 over the attribute's type.
// Nothing here allocates once the schema is sealed.
#include <cstring>

#include "builtin_types.h"
#include "set_model.h"

namespace tavsd::xsd {

namespace {

// Keeps the names of one namespace and answers lookups on them. Names go in first through
// addElement and addAttribute, allow pairs an attribute with an element, and seal then builds the
// name records and two open-addressing hash tables. The lookups read those tables, so they must
// come after seal, and nothing may be added later. An id packs a datatype code into the bits from
// 26 up and an index into names below them. Attribute ids lead through types to the SimpleType
// that the converters work by.
constexpr uint32_t kOffset = 2166136261u;
constexpr uint32_t kPrime = 16777619u;

uint32_t hashUnits(const char16_t* text, size_t length, uint32_t seed) {
    uint32_t hash = seed;
    for (size_t i = 0; i < length; ++i) {
        hash ^= text[i];
        hash *= kPrime;
    }
    return hash;
}

// The hash of a zero-terminated name, and its length, in one pass.
uint32_t hashTerminated(const SDChar* text, size_t& length, uint32_t seed) {
    uint32_t hash = seed;
    size_t i = 0;
    for (; text[i] != 0; ++i) {
        hash ^= text[i];
        hash *= kPrime;
    }
    length = i;
    return hash;
}

// Joins a name hash with an element index, so that one attribute name on many elements spreads
// over the table. For element 0, the global entries, this is just hash * kPrime.
uint32_t mix(uint32_t hash, uint32_t element) { return (hash ^ (element * 0x9E3779B1u)) * kPrime; }

// A power of two, so that size - 1 serves as the mask, and at least twice the entries, so that a
// probe always meets an empty slot and ends. 4 entries give 8 slots, 5 give 16.
uint32_t tableSize(size_t entries) {
    uint32_t size = 8;
    while (size < entries * 2) size *= 2;
    return size;
}

bool sameName(const std::u16string& name, const SDChar* text, size_t length) {
    return name.size() == length && std::memcmp(name.data(), text, length * sizeof(SDChar)) == 0;
}

}  // namespace

uint32_t RuntimeSchema::addName(std::u16string name, uint32_t code, const SimpleType* type) {
    if (names.empty()) {  // index 0 stays reserved
        names.emplace_back();
        ids.push_back(0);
        types.push_back(nullptr);
    }
    uint32_t local = static_cast<uint32_t>(names.size());
    // 0 tells the caller that the name did not fit; index 0 is reserved, so it cannot be mistaken
    // for a real one.
    if (local > kMaxLocalId) return 0;
    names.push_back(std::move(name));
    ids.push_back((code << 26) | local);
    types.push_back(type);
    return local;
}

uint32_t RuntimeSchema::addElement(std::u16string name) {
    const uint32_t local = addName(std::move(name), 0, nullptr);
    if (local != 0) ++elementCount;
    return local;
}

uint32_t RuntimeSchema::addAttribute(std::u16string name, uint32_t code, const SimpleType* type) {
    return addName(std::move(name), code, type);
}

void RuntimeSchema::allow(uint32_t element, uint32_t attribute) { allowed_.push_back({element, attribute}); }

void RuntimeSchema::seal() {
    if (names.empty()) {  // a namespace without names: index 0 stays reserved
        names.emplace_back();
        ids.push_back(0);
        types.push_back(nullptr);
    }
    nameRecords.resize(names.size());
    nameHashes_.resize(names.size());
    for (size_t local = 1; local < names.size(); ++local) {
        // The record points at the text inside names. Growing names afterwards would leave these
        // pointers dangling, short strings included, since their characters live in the string
        // object itself.
        nameRecords[local] = {static_cast<uint32_t>(names[local].size()), names[local].data()};
        nameHashes_[local] = hashUnits(names[local].data(), names[local].size(), kOffset);
    }
    uint32_t size = tableSize(elementCount);
    elementSlots_.assign(size, 0);
    elementMask_ = size - 1;
    for (uint32_t local = 1; local < names.size(); ++local) {
        // Code 0 marks an element; attributes are reached through attributeSlots_ instead.
        if ((ids[local] >> 26) != 0) continue;
        uint32_t slot = nameHashes_[local] & elementMask_;
        while (elementSlots_[slot] != 0) slot = (slot + 1) & elementMask_;
        elementSlots_[slot] = local;
    }
    size = tableSize(allowed_.size());
    attributeSlots_.assign(size, 0);
    attributeMask_ = size - 1;
    for (uint32_t index = 0; index < allowed_.size(); ++index) {
        const Allowed& entry = allowed_[index];
        uint32_t slot = mix(nameHashes_[entry.attribute], entry.element) & attributeMask_;
        while (attributeSlots_[slot] != 0) slot = (slot + 1) & attributeMask_;
        // Stored one up, because 0 means an empty slot; attributeIdFromName takes the one off
        // again.
        attributeSlots_[slot] = index + 1;
    }
}

SDResult RuntimeSchema::nameFromId(SDId id, const SDStringRef** name) const {
    uint32_t local = SD_ID_LOCAL(id);
    // The whole id is compared, so a valid index under the wrong datatype code is not found
    // either.
    if (local == 0 || local >= ids.size() || ids[local] != id) {
        *name = nullptr;
        return SDERR_NOTFOUND;
    }
    *name = &nameRecords[local];
    return SD_OK;
}

SDResult RuntimeSchema::elementIdFromName(const SDChar* name, SDId* id) const {
    size_t length = 0;
    uint32_t hash = hashTerminated(name, length, kOffset);
    for (uint32_t slot = hash & elementMask_;; slot = (slot + 1) & elementMask_) {
        uint32_t local = elementSlots_[slot];
        if (local == 0) return SDERR_NOTFOUND;
        // The full hash is compared first, so the text is looked at just for likely matches.
        if (nameHashes_[local] == hash && sameName(names[local], name, length)) {
            if (id != nullptr) *id = ids[local];
            return SD_OK;
        }
    }
}

SDResult RuntimeSchema::attributeIdFromName(SDId element, const SDChar* name, SDId* id) const {
    size_t length = 0;
    uint32_t hash = hashTerminated(name, length, kOffset);
    // An id that carries a datatype code is no element; it becomes 0, which leaves the global
    // attributes alone to be searched.
    uint32_t elementLocal = SD_ID_DATATYPE(element) == 0 ? SD_ID_LOCAL(element) : 0;
    // The element's own attributes first, then the namespace's global ones,
    // which a document may put on any element.
    for (uint32_t on : {elementLocal, 0u}) {
        for (uint32_t slot = mix(hash, on) & attributeMask_;; slot = (slot + 1) & attributeMask_) {
            uint32_t index = attributeSlots_[slot];
            if (index == 0) break;
            const Allowed& entry = allowed_[index - 1];
            // Entries of other elements and names can share a probe run, so the element, the hash
            // and the text must all agree.
            if (entry.element == on && nameHashes_[entry.attribute] == hash &&
                sameName(names[entry.attribute], name, length)) {
                if (id != nullptr) *id = ids[entry.attribute];
                return SD_OK;
            }
        }
        if (on == 0) break;
    }
    return SDERR_NOTFOUND;
}

const SimpleType* RuntimeSchema::attributeType(SDId id) const {
    uint32_t local = SD_ID_LOCAL(id);
    if (local == 0 || local >= ids.size() || ids[local] != id) return nullptr;
    return types[local];
}

// Checks the text against the restricted type's own rules first, then lets the library's parser
// for the underlying built-in type write the value. That order keeps value untouched when the
// check fails.
SDResult RuntimeSchema::fromString58(SDId id, const SDChar* text, void* value) const {
    const SimpleType* type = attributeType(id);
    if (type == nullptr || SD_ID_DATATYPE(id) != kCodeRestricted) return SDERR_NOTFOUND;
    std::u16string_view view(text);
    if (!checkValue(*type, view, nullptr)) return SDERR_BADCHAR;
    TextToValue parse = libraryParser(type->builtin->code);
    return parse == nullptr ? SDERR_NOTIMPLEMENTED : parse(text, value);
}

SDResult RuntimeSchema::fromString59(SDId id, const SDChar* text, void* value) const {
    const SimpleType* type = attributeType(id);
    if (type == nullptr || SD_ID_DATATYPE(id) != kCodeChecked) return SDERR_NOTFOUND;
    std::u16string_view view(text);
    if (!checkValue(*type, view, nullptr)) return SDERR_BADCHAR;
    // The value is the text itself, as the library's text converters keep it.
    std::memcpy(value, text, (view.size() + 1) * sizeof(SDChar));
    return SD_OK;
}

SDResult RuntimeSchema::toString58(SDId id, const void* value, SDStringRef* out) const {
    const SimpleType* type = attributeType(id);
    if (type == nullptr || SD_ID_DATATYPE(id) != kCodeRestricted) return SDERR_NOTFOUND;
    ValueToText format = libraryFormatter(type->builtin->code);
    return format == nullptr ? SDERR_NOTIMPLEMENTED : format(value, out);
}

// The value is a zero-terminated text; it is copied with its terminator
// when the capacity takes both, else the length needed is reported.
SDResult RuntimeSchema::toString59(SDId id, const void* value, SDStringRef* out) const {
    const SimpleType* type = attributeType(id);
    if (type == nullptr || SD_ID_DATATYPE(id) != kCodeChecked) return SDERR_NOTFOUND;
    const auto* text = static_cast<const SDChar*>(value);
    size_t length = std::u16string_view(text).size();
    // The capacity must exceed the length by one for the terminator: 5 characters need 6. The
    // length handed back leaves the terminator out in both outcomes.
    if (out->length <= length) {
        out->length = static_cast<uint32_t>(length);
        return SDERR_BUFFERTOOSMALL;
    }
    std::memcpy(out->text, text, (length + 1) * sizeof(SDChar));
    out->length = static_cast<uint32_t>(length);
    return SD_OK;
}

// Compares the URI exactly, character by character, with no normalising; null when the set has no
// such namespace.
const RuntimeSchema* SchemaSet::Impl::schemaOf(std::u16string_view uri) const {
    for (const auto& schema : schemas) {
        if (schema->uri16 == uri) return schema.get();
    }
    return nullptr;
}

}  // namespace tavsd::xsd
