// What the reader takes from schema files: declarations and their types,
// includes, imports and catalogs, and the namespace numbers.
#include <gtest/gtest.h>

#include <set>

#include "schema_files.h"

namespace {

using tavsd::xsd::LoadOptions;
using tavsd::xsd::SchemaSet;
using xsdtest::Lookup;
using xsdtest::schema;
using xsdtest::SchemaFolder;

// Loads schema files, serves the resulting set and checks what lookups find in it: declarations,
// included and imported types, and namespace numbers. Most tests follow one path, from the files
// through serve() to a Lookup for one namespace and then to the datatype code in the id, which
// tells how an attribute's type was resolved. Imports builds on the same class and adds a pair of
// files in which one schema needs a type from the other. TearDown withdraws whatever set was
// served last.
class Reader : public ::testing::Test {
protected:
    // Serving replaces the set served before, so a test may call this in a loop. The set is
    // returned as well, because files and diagnostics are read from it directly.
    std::shared_ptr<const SchemaSet> serve(const std::vector<std::string>& paths, const LoadOptions& options = {}) {
        std::shared_ptr<const SchemaSet> set = SchemaSet::load(paths, options);
        tavsd::xsd::serveSchemaSet(set);
        return set;
    }
    void TearDown() override { tavsd::xsd::serveSchemaSet(nullptr); }
};

uint32_t code(SDId id) { return SD_ID_DATATYPE(id); }

TEST_F(Reader, TakesEveryDeclarationForm) {
    auto set = serve({XSD_FIXTURES "/constructs.xsd"});
    ASSERT_EQ(set->namespaces().size(), 1u) << xsdtest::allDiagnostics(*set);
    EXPECT_EQ(xsdtest::allDiagnostics(*set), "");
    Lookup ns(*set, "urn:tavsd:test:constructs");

    struct Row {
        std::u16string element;
        std::u16string attribute;
        uint32_t code;  // 0: not an attribute of that element
    };
    const Row rows[] = {
        {u"top", u"version", 52},                            // from the base type
        {u"top", u"id", 55},                                 // attribute group inside an attribute group
        {u"top", u"count", 45},      {u"top", u"when", 15},  // the extension's own
        {u"narrow", u"when", 15},                            // kept by the restriction
        {u"narrow", u"count", 0},                            // prohibited by it
        {u"price", u"currency", 33},                         // simple content extension
        {u"anon", u"flag", 23},                              // anonymous complex type
        {u"anon", u"size", 58},                              // anonymous simple type with facets
        {u"anon", u"lang2", 59},   // global attribute by ref (language is checked by the schema)
        {u"anon", u"stamp", 17},   // local but qualified: in the namespace's globals
        {u"sub", u"version", 52},  // the substitution head's type
        {u"note", u"level", 47},   // local element inside a named group
        {u"top", u"nonsense", 0},
    };
    // A row with code 0 expects the lookup to fail. The others also go back from id to name, so
    // both directions have to agree.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.element.begin(), row.element.end()) + "/" +
                     std::string(row.attribute.begin(), row.attribute.end()));
        SDId id = 0;
        SDResult result = ns.attribute(row.element, row.attribute, &id);
        if (row.code == 0) {
            EXPECT_EQ(result, SDERR_NOTFOUND);
        } else {
            ASSERT_EQ(result, SD_OK);
            EXPECT_EQ(code(id), row.code);
            const SDStringRef* name = nullptr;
            ASSERT_EQ(ns.info.getNameFromId(id, &name), SD_OK);
            EXPECT_EQ(std::u16string(name->text, name->length), row.attribute);
        }
    }
    for (const char16_t* element : {u"top", u"narrow", u"price", u"anon", u"sub", u"child", u"note"}) {
        // Starts with all bits set, so that a lookup which succeeds without writing the id would
        // fail the code check below.
        SDId id = 0xFFFFFFFF;
        EXPECT_EQ(ns.element(element, &id), SD_OK);
        EXPECT_EQ(code(id), 0u);
    }
    // Names are case-sensitive. The id pointer is null, which the lookup has to bear when the name
    // is not found.
    EXPECT_EQ(ns.element(u"Top", nullptr), SDERR_NOTFOUND);
    // Distinct names, so "child" counts once here, while the file's own count further down is 8.
    EXPECT_EQ(ns.info.elementCount, 7u);
    EXPECT_EQ(std::u16string(ns.info.prefix, ns.info.prefixLength), u"t");

    // One id for a name and type shared by several elements.
    SDId onTop = 0;
    SDId onSub = 0;
    ASSERT_EQ(ns.attribute(u"top", u"version", &onTop), SD_OK);
    ASSERT_EQ(ns.attribute(u"sub", u"version", &onSub), SD_OK);
    // The ids are equal although the elements differ, so an id tells the attribute's name and type
    // but not the element it was found on.
    EXPECT_EQ(onTop, onSub);
    // Starts as a non-null value that is never read through, so the check below can see that a
    // failed lookup sets the pointer to null.
    const SDStringRef* missing = reinterpret_cast<const SDStringRef*>(1);
    // One flipped bit turns a valid id into one that has no name.
    EXPECT_EQ(ns.info.getNameFromId(onTop ^ (1u << 26), &missing), SDERR_NOTFOUND);
    EXPECT_EQ(missing, nullptr);

    const auto& file = set->files().at(0);
    EXPECT_TRUE(file.loaded);
    EXPECT_EQ(file.targetNamespace, "urn:tavsd:test:constructs");
    EXPECT_EQ(file.elements, 8u);  // declarations: "child" is declared twice
    EXPECT_GT(file.typedAttributes, 0u);
}

TEST_F(Reader, ChameleonIncludeTakesTheIncludersNamespace) {
    SchemaFolder folder;
    // part.xsd has no target namespace, and its attribute names the type without a prefix. Both
    // the element and that reference must therefore move into the namespace of whichever file
    // includes it.
    folder.write("part.xsd",
                 std::string(xsdtest::kHead) +
                     "><xs:simpleType name='Kind'><xs:restriction base='xs:token'><xs:enumeration value='a'/>"
                     "</xs:restriction></xs:simpleType><xs:element name='piece'><xs:complexType>"
                     "<xs:attribute name='kind' type='Kind'/></xs:complexType></xs:element></xs:schema>");
    std::string main = folder.write("main.xsd", schema("urn:main", "<xs:include schemaLocation='part.xsd'/>"));
    std::string other = folder.write("other.xsd", schema("urn:other", "<xs:include schemaLocation='part.xsd'/>"));
    // Both including files are in one load, so the shared part has to appear under each namespace
    // and not just under the first that reads it.
    auto set = serve({main, other});
    ASSERT_EQ(set->namespaces().size(), 2u) << xsdtest::allDiagnostics(*set);
    for (const char* ns : {"urn:main", "urn:other"}) {
        Lookup lookup(*set, ns);
        SDId id = 0;
        ASSERT_EQ(lookup.attribute(u"piece", u"kind", &id), SD_OK) << ns;
        EXPECT_EQ(code(id), 58u);
        alignas(8) SDChar value[8];
        // The enumeration has to arrive with the type: "a" is its only value, so "b" is refused.
        EXPECT_EQ(lookup.info.attributeFromString58(id, u"a", value), SD_OK);
        EXPECT_EQ(lookup.info.attributeFromString58(id, u"b", value), SDERR_BADCHAR);
    }
}

// Imports resolve by namespace among the files read, then beside the
// importing file, then through the catalogs; nothing else is read.
class Imports : public Reader {
protected:
    SchemaFolder folder;
    // The facet matters: an int with maxInclusive 9 gets code 58, which sets a resolved type apart
    // from the code 31 that an attribute falls back to when its type is unknown.
    std::string imported = schema("urn:b",
                                  "<xs:simpleType name='Code'><xs:restriction base='xs:int'>"
                                  "<xs:maxInclusive value='9'/></xs:restriction></xs:simpleType>");

    // Writes the same a/a.xsd on each call, so a loop over locations replaces the file. It sits in
    // a subfolder so that other folders can lie beside it, outside the importing file's own.
    std::string importer(const std::string& location) {
        return folder.write("a/a.xsd", schema("urn:a",
                                              "<xs:import namespace='urn:b' schemaLocation='" + location +
                                                  "'/><xs:element name='e'><xs:complexType><xs:attribute name='x' "
                                                  "type='b:Code'/></xs:complexType></xs:element>",
                                              "xmlns:b='urn:b'"));
    }

    // Resolved means both that no error was reported and that the attribute has the code of the
    // imported type. Either alone could hide a fallback.
    void expectResolved(const SchemaSet& set) {
        EXPECT_FALSE(xsdtest::hasDiagnostic(set, "error")) << xsdtest::allDiagnostics(set);
        Lookup lookup(set, "urn:a");
        SDId id = 0;
        ASSERT_EQ(lookup.attribute(u"e", u"x", &id), SD_OK);
        EXPECT_EQ(code(id), 58u);
    }
};

TEST_F(Imports, ByNamespaceAmongTheNamedFiles) {
    std::string b = folder.write("b.xsd", imported);
    // The remote location is no help here; the import is met because b.xsd is among the named
    // files and has the namespace asked for.
    auto set = serve({importer("http://example.org/remote/b.xsd"), b});
    expectResolved(*set);
}

TEST_F(Imports, BesideTheImportingFile) {
    folder.write("a/lib/b.xsd", imported);
    auto set = serve({importer("lib/b.xsd")});
    expectResolved(*set);
    EXPECT_EQ(set->files().size(), 2u);
    // The second file was reached only through the import, so it is not marked as named by the
    // caller.
    EXPECT_FALSE(set->files()[1].named);
}

TEST_F(Imports, ThroughCatalogEntriesOfEachKind) {
    folder.write("elsewhere/b.xsd", imported);
    struct Row {
        const char* location;
        std::string catalog;
    };
    const Row rows[] = {
        {"http://example.org/b.xsd", "<system systemId='http://example.org/b.xsd' uri='elsewhere/b.xsd'/>"},
        {"http://example.org/b.xsd", "<system systemId='urn:b' uri='file://" + folder.path() + "/elsewhere/b.xsd'/>"},
        {"http://example.org/b.xsd", "<uri name='http://example.org/b.xsd' uri='elsewhere/b.xsd'/>"},
        {"http://example.org/s/b.xsd",
         "<rewriteSystem systemIdStartString='http://example.org/s/' rewritePrefix='elsewhere/'/>"},
        {"http://example.org/u/b.xsd",
         "<rewriteURI uriStartString='http://example.org/u/' rewritePrefix='elsewhere'/>"},
        {"http://example.org/b.xsd", "<nextCatalog catalog='next.xml'/>"},
        {"http://example.org/b.xsd", "<group><system systemId='urn:b' uri='elsewhere/b.xsd'/></group>"},
    };
    // Used only by the nextCatalog row, whose relative name leads here because both catalogs are
    // in the same folder.
    folder.write("next.xml",
                 "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                 "<system systemId='urn:b' uri='elsewhere/b.xsd'/></catalog>");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.catalog);
        LoadOptions options;
        // The catalog is rewritten for each row with a single entry, so no row can succeed through
        // another's. No allowed roots are given, although the target lies outside a/.
        options.catalogs.push_back(
            folder.write("catalog.xml",
                         "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>" + row.catalog + "</catalog>"));
        auto set = serve({importer(row.location)}, options);
        expectResolved(*set);
    }
}

TEST_F(Imports, NothingOutsideTheNamedFoldersNorFromTheNetwork) {
    // The file exists and is sound, so the first location is refused for where it points and not
    // because nothing is there.
    folder.write("outside/b.xsd", imported);
    for (const char* location : {"../outside/b.xsd", "http://example.org/b.xsd", "/etc/passwd"}) {
        SCOPED_TRACE(location);
        auto set = serve({importer(location)});
        EXPECT_TRUE(xsdtest::hasDiagnostic(*set, "import of namespace 'urn:b' not resolved"))
            << xsdtest::allDiagnostics(*set);
        EXPECT_TRUE(xsdtest::hasDiagnostic(*set, "unknown type '{urn:b}Code'"));
        // Only a.xsd itself may be listed: the refused targets were not read.
        EXPECT_EQ(set->files().size(), 1u);
        // The attribute stays known, read as text.
        Lookup lookup(*set, "urn:a");
        SDId id = 0;
        ASSERT_EQ(lookup.attribute(u"e", u"x", &id), SD_OK);
        EXPECT_EQ(code(id), 31u);
    }
    LoadOptions options;
    // The counterpart to the loop: the same relative location resolves once its folder is allowed,
    // so the folder rule was what stopped it.
    options.allowedRoots.push_back(folder.path() + "/outside");
    auto set = serve({importer("../outside/b.xsd")}, options);
    expectResolved(*set);
}

TEST_F(Reader, NamespaceNumbersAreStableAndDistinct) {
    SchemaFolder folder;
    std::vector<std::string> files;
    for (int i = 0; i < 250; ++i) {
        files.push_back(folder.write("n" + std::to_string(i) + ".xsd",
                                     schema("urn:tavsd:n:" + std::to_string(i), "<xs:element name='e'/>")));
    }
    // Nothing is served here; the numbers are read from the sets themselves.
    auto all = SchemaSet::load(files);
    ASSERT_EQ(all->namespaces().size(), 250u);
    std::set<uint16_t> numbers;
    size_t probed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        // Relies on the namespaces being in the order of the files, as each file declares one. The
        // file at the same index is loaded alone below and compared with this entry.
        const auto& ns = all->namespaces()[i];
        // Numbers up to 64 are not given to schema namespaces, which leaves 65 to 65535, or 65,471
        // numbers.
        EXPECT_GT(ns.namespaceNumber, 64u);
        numbers.insert(ns.namespaceNumber);
        // Alone, a namespace gets its own number; in the set, the same one
        // unless a note says that it was taken.
        auto alone = SchemaSet::load({files[i]});
        bool noted = xsdtest::hasDiagnostic(*all, "namespace '" + ns.uri + "' takes number");
        if (noted) ++probed;
        // Checks both ways: a number that differs from the one given alone needs a note, and a
        // note must not appear where the number is unchanged.
        EXPECT_EQ(alone->namespaces().at(0).namespaceNumber == ns.namespaceNumber, !noted) << ns.uri;
    }
    // The set drops duplicates, so 250 entries mean that no two namespaces share a number, even
    // after a collision.
    EXPECT_EQ(numbers.size(), 250u);
    // 250 numbers among 65,471: about one collision is expected.
    EXPECT_LT(probed, 10u);
}

}  // namespace
