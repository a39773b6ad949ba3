// The set as its users see it: loading, the summaries, the records a
// provider hands out, and the attribute descriptions for messages.
#include <cstdlib>
#include <new>

#include <unistd.h>

#include "served_slots.h"
#include "set_model.h"

namespace tavsd::xsd {

namespace {

// Opaque to the library; the second node-factory word names the kind of
// record the first points at.
constexpr char kFactoryTag[] = "tavsd-xsd-schema";

// The caller supplies room for text.size() + 1 units, as nothing here checks the destination's
// size. The reported length leaves out the closing zero: a three-letter prefix writes four units
// and reports 3.
void copyText(SDChar* destination, const std::u16string& text, uint16_t* length) {
    text.copy(destination, text.size());
    destination[text.size()] = 0;
    *length = static_cast<uint16_t>(text.size());
}

}  // namespace

SchemaSet::SchemaSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SchemaSet::~SchemaSet() = default;

// Null means an exception was caught. Any other outcome returns a set, even one whose diagnostics
// list has entries, so a caller has to look at diagnostics() as well as at the pointer.
std::unique_ptr<SchemaSet> SchemaSet::load(const std::vector<std::string>& paths, const LoadOptions& options) {
    try {
        auto impl = std::make_unique<Impl>();
        readSchemaSet(paths, options, *impl);
        return std::unique_ptr<SchemaSet>(new SchemaSet(std::move(impl)));
    } catch (const std::exception&) {
        // Memory, in practice; no exception leaves the reader.
        return nullptr;
    }
}

const std::vector<Diagnostic>& SchemaSet::diagnostics() const { return impl_->diagnostics; }
const std::vector<FileSummary>& SchemaSet::files() const { return impl_->files; }
const std::vector<NamespaceSummary>& SchemaSet::namespaces() const { return impl_->namespaces; }
uint32_t SchemaSet::schemaCount() const { return static_cast<uint32_t>(impl_->schemas.size()); }

// An index past the end returns before info is touched. A filled record borrows from the set: its
// first node-factory word points at a RuntimeSchema that the set owns, so the set must outlive the
// record's use.
SDResult SchemaSet::fill(uint32_t index, SDSchemaInfo* info) const {
    if (index >= impl_->schemas.size()) return SDERR_NOTFOUND;
    const RuntimeSchema& schema = *impl_->schemas[index];
    info->namespaceNumber = schema.namespaceNumber;
    copyText(info->uri, schema.uri16, &info->uriLength);
    info->dtd[0] = 0;
    info->dtdLength = 0;
    copyText(info->prefix, schema.prefix16, &info->prefixLength);
    info->getNodeInfo = nullptr;
    info->nodeFactory[0] = const_cast<RuntimeSchema*>(&schema);
    info->nodeFactory[1] = const_cast<char*>(kFactoryTag);
    // The callbacks belong to the slot, not to this object: they answer from whichever set is
    // being served when they are called. slotCallbacks does not check its argument, so index must
    // also be below kMaxSchemas.
    const SlotCallbacks& callbacks = slotCallbacks(index);
    info->getNameFromId = callbacks.getNameFromId;
    info->getElementIdFromName = callbacks.getElementIdFromName;
    info->getAttributeIdFromName = callbacks.getAttributeIdFromName;
    info->attributeFromString58 = callbacks.attributeFromString58;
    info->attributeFromString59 = callbacks.attributeFromString59;
    info->attributeToString58 = callbacks.attributeToString58;
    info->attributeToString59 = callbacks.attributeToString59;
    info->elementCount = schema.elementCount;
    return SD_OK;
}

// An unknown namespace and an unknown attribute both give nullopt; explainRejection words the two
// cases differently.
std::optional<AttributeType> SchemaSet::attributeType(std::u16string_view uri, SDId attribute) const {
    const RuntimeSchema* schema = impl_->schemaOf(uri);
    if (schema == nullptr) return std::nullopt;
    const SimpleType* type = schema->attributeType(SD_ID_MASKED(attribute));
    if (type == nullptr) return std::nullopt;
    AttributeType out;
    out.typeName = type->name;
    out.builtinBase = type->builtinName();
    out.datatypeCode = type->datatypeCode();
    out.facets = type->describeFacets();
    return out;
}

// An empty string means that the value was accepted, so both lookup failures must return some
// text.
std::string SchemaSet::explainRejection(std::u16string_view uri, SDId attribute, std::u16string_view text) const {
    const RuntimeSchema* schema = impl_->schemaOf(uri);
    if (schema == nullptr) return "no schema of that namespace in the set";
    const SimpleType* type = schema->attributeType(SD_ID_MASKED(attribute));
    if (type == nullptr) return "no such attribute in the set";
    // checkValue takes its text as zero-terminated and may hand the bare pointer to a library
    // parser. A string_view promises no terminator; this copy has one.
    std::u16string copy(text);
    std::string why;
    if (checkValue(*type, copy, &why)) return std::string();
    return why;
}

std::unique_ptr<SchemaSet> loadSchemaFolder(const std::string& folder) {
    LoadOptions options;
    // An empty folder gives plain "catalog.xml", relative to the working directory; "a" and "a/"
    // both give "a/catalog.xml".
    std::string catalog = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "catalog.xml";
    // The catalog is optional: without a readable one the folder is loaded with no catalog from
    // here.
    if (access(catalog.c_str(), R_OK) == 0) options.catalogs.push_back(catalog);
    return SchemaSet::load({folder}, options);
}

std::string formatDiagnostic(const Diagnostic& diagnostic) {
    std::string text = diagnostic.file;
    if (diagnostic.line != 0) text += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
    text += diagnostic.severity == Severity::Error ? ": error: " : ": note: ";
    text += diagnostic.message;
    if (!diagnostic.passedOver.empty()) text += " (passed over: " + diagnostic.passedOver + ")";
    return text;
}

std::string schemaFolder(const std::string& installDirectory) {
    // secure_getenv returns null in a privileged (setuid-like) process, which then falls back to
    // the install directory. A variable set to the empty string falls back too.
    const char* configured = secure_getenv(kSchemaDirVariable);
    // installDirectory is joined without a separator, so it must end in a slash: "/opt/x/" gives
    // "/opt/x/schemas/".
    std::string folder = configured != nullptr && configured[0] != 0 ? configured : installDirectory + "schemas/";
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace tavsd::xsd
