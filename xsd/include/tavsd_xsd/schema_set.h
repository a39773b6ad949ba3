// The XSD reader: reads a set of XML Schema files and builds, per target
// namespace, the schema that a provider module hands to tavsd (names, ids,
// datatype codes, and the checks that the schema's own converters of codes
// 58 and 59 run). Used by the XSD provider module and by sdtool; never by
// libtavsd itself.
//
// Datatype codes of the attribute ids a set hands out:
// - a built-in type the library converts, without facets: the library's own
//   code (xs:int 45, xs:anyURI 28, ...), converted by the library;
// - an atomic type with facets over such a built-in: code 58. From text, the
//   value is what the built-in's library parser writes (int32_t for xs:int,
//   a copy of the text for the string types), after the facets pass; to
//   text, the built-in's library formatter;
// - lists, unions, and the built-ins the library does not convert (decimal,
//   base64Binary, the g* types, QName, NOTATION, language, NMTOKENS, ...):
//   code 59. From text, the value is a copy of the text with its terminator
//   (room for it as for SDStringFromString); to text, that text is copied
//   back when the capacity takes it and its terminator, else
//   SDERR_BUFFERTOOSMALL with the length.
// A value that fails its type answers SDERR_BADCHAR (or the library
// parser's own result), and nothing is written for 59.
//
// A SchemaSet is immutable once loaded and safe to read from any thread.
// Everything it reads comes from the files and folders named in the call,
// the catalog files named in the options, and the files those catalogs name
// (naming a catalog names its targets); nothing is fetched from a network.
#ifndef TAVSD_XSD_SCHEMA_SET_H
#define TAVSD_XSD_SCHEMA_SET_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavsd/provider.h"

namespace tavsd::xsd {

// The most namespaces one set serves: one trampoline set per schema slot is
// compiled in, so this bounds a set (a set with more reports the rest as
// passed over).
inline constexpr uint32_t kMaxSchemas = 256;

struct LoadOptions {
    // OASIS XML catalog files (uri, system, rewriteSystem, rewriteURI,
    // nextCatalog) consulted for an import or include that neither the set
    // nor a file beside the importing one answers.
    std::vector<std::string> catalogs;
    // Further folders from which an import or include may be read, beside
    // the folders of the named files and the catalogs' targets.
    std::vector<std::string> allowedRoots;
};

enum class Severity : uint8_t {
    Error,  // something the user named or needs was not taken (a file, a declaration, a facet)
    Note,   // taken, with a remark (a construct read loosely, a number probed past a collision)
};

// One message about the set. file/line/column locate it (line and column
// from 1; 0 when the message is about a whole file). passedOver names what
// was left out because of it ("file", "element 'Foo'", "attribute 'bar' of
// element 'Foo'", "facet pattern", ...), empty when nothing was.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::string file;
    uint32_t line = 0;
    uint32_t column = 0;
    std::string message;
    std::string passedOver;
};

// "FILE:LINE:COLUMN: error: MESSAGE (passed over: WHAT)", or without the
// line and column when they are 0.
std::string formatDiagnostic(const Diagnostic& diagnostic);

// What one schema file contributed. A file that was read only through an
// import or include (not named by the caller) is listed too, with named =
// false.
struct FileSummary {
    std::string path;              // as opened (absolute or as given)
    std::string targetNamespace;   // empty when the file has none (it is then passed over)
    uint16_t namespaceNumber = 0;  // 0 when passed over
    bool named = false;            // named in the call (or found in a named folder)
    bool loaded = false;           // parsed and taken into its namespace
    uint32_t elements = 0;         // element declarations of the file that were taken
    uint32_t attributes = 0;       // attribute uses of the file that were taken
    uint32_t typedAttributes = 0;  // of those, the ones whose type is not a plain string
};

// One namespace of the set: one SDSchemaInfo.
struct NamespaceSummary {
    std::string uri;
    uint16_t namespaceNumber = 0;
    std::string prefix;       // taken from the first file's declarations, may be empty
    uint32_t elements = 0;    // distinct element names
    uint32_t attributes = 0;  // distinct (element, attribute) pairs, global attributes included
    uint32_t typedAttributes = 0;
};

// What an attribute's type is, for messages: the XSD name of its type
// ("xs:decimal", "{urn:x}PriceType", or "anonymous type of attribute 'a'"),
// the built-in it rests on, the datatype code its id carries, and its facets
// in words ("minInclusive 0", "pattern [A-Z]{2}", "enumeration of 3 values",
// "list of xs:int", "union of xs:int, xs:date").
struct AttributeType {
    std::string typeName;
    std::string builtinBase;
    uint32_t datatypeCode = 0;
    std::vector<std::string> facets;
};

class SchemaSet {
public:
    ~SchemaSet();
    SchemaSet(const SchemaSet&) = delete;
    SchemaSet& operator=(const SchemaSet&) = delete;

    // Reads every path: a file is read as a schema file, a folder gives
    // each of its *.xsd files (not recursively, in ascending byte order of
    // names). Never fails as a whole: every problem is a Diagnostic and the
    // rest of the set loads. Returns null only when memory runs out.
    static std::unique_ptr<SchemaSet> load(const std::vector<std::string>& paths, const LoadOptions& options = {});

    const std::vector<Diagnostic>& diagnostics() const;
    const std::vector<FileSummary>& files() const;
    const std::vector<NamespaceSummary>& namespaces() const;

    // The number of schemas this set serves (namespaces().size()), and the
    // record of one of them, filled as a provider's SDGetSchemaInfo fills it.
    // The record's callbacks are those of schema slot index and answer from
    // the served set (serveSchemaSet below), so fill the records of the set
    // that is served; with none served they answer SDERR_NOTFOUND.
    uint32_t schemaCount() const;
    SDResult fill(uint32_t index, SDSchemaInfo* info) const;

    // The type of an attribute of namespace uri, by the id its callbacks
    // hand out (namespace field cleared or not); nullopt for an id the set
    // does not know.
    std::optional<AttributeType> attributeType(std::u16string_view uri, SDId attribute) const;
    // Why text fails the attribute's type ("'abc' is not a decimal",
    // "'7' is below minInclusive 10", ...); empty when it passes.
    std::string explainRejection(std::u16string_view uri, SDId attribute, std::u16string_view text) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    explicit SchemaSet(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The schema folder the XSD provider reads: $TAVSD_SCHEMA_DIR when set and
// not empty (read with secure_getenv), else installDirectory + "schemas/".
// Always ends with '/'. installDirectory is the provider folder (the one
// SNGetTechDir reports, which holds the provider module), ending with '/'.
inline constexpr const char* kSchemaDirVariable = "TAVSD_SCHEMA_DIR";
std::string schemaFolder(const std::string& installDirectory);

// What the XSD provider reads: every *.xsd file of folder, with
// folder + "catalog.xml" as a catalog when it exists. sdtool reads the same
// to list what the provider serves.
std::unique_ptr<SchemaSet> loadSchemaFolder(const std::string& folder);

// ---- The process-wide served set ----------------------------------------
//
// The registration interface takes bare function pointers, so the schema
// callbacks and the two entry points answer from one set per copy of this
// library (the provider module has its own copy, sdtool its own).

// Makes set the one the entry points and callbacks answer from (null: none).
// The previous set is released once nothing refers to it; call it only while
// no record of the previous set is registered (deregister first).
void serveSchemaSet(std::shared_ptr<const SchemaSet> set);
std::shared_ptr<const SchemaSet> servedSchemaSet();

// The two entry points over the served set, of the types SDRegisterModule
// takes: the count of its schemas (0 when none is served) and their records.
uint32_t servedSchemaCount();
SDResult servedSchemaInfo(uint32_t index, SDSchemaInfo* info);

// serveSchemaSet(set), then SDRegisterModule(servedSchemaCount,
// servedSchemaInfo): the set's namespaces join the registry as a host
// program's module would (SDInit must have run). Returns SDRegisterModule's
// result; on failure the set is not served.
SDResult registerSchemaSet(std::shared_ptr<const SchemaSet> set);
// SDDeRegisterModule of the pair above, then serveSchemaSet(null).
SDResult deregisterSchemaSet();

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_SCHEMA_SET_H
