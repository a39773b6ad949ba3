// Bad schema files: each gets a message with its position, the rest of the
// set still loads, and nothing crashes or hangs, garbled input included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "schema_files.h"

namespace {

using tavsd::xsd::SchemaSet;
using xsdtest::schema;
using xsdtest::SchemaFolder;

// Loads faulty schema files, most of them written on the spot, and checks that the faults end up
// as messages while sound files in the same load survive. Faults are read from the set's
// diagnostics and not from a null result. Tests that look up or convert values serve the set first
// and serve null at the end, so no set stays served for the next test. The last test drops the
// exact messages and only asks that cut or garbled text still ends in a usable set.
struct Case {
    const char* name;
    std::string text;
    std::string expected;  // ":LINE:COLUMN: error: ..." after the file name
};

TEST(BadSchemas, ClearMessageWithPositionAndTheRestLoads) {
    std::string many = "<xs:simpleType name='Many'><xs:restriction base='xs:string'>";
    // 100000 values are ten times the limit of 10000 named in the expected message.
    for (int i = 0; i < 100000; ++i) many += "<xs:enumeration value='v" + std::to_string(i) + "'/>";
    many += "</xs:restriction></xs:simpleType>";
    const Case cases[] = {
        {"ill_formed.xsd",
         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n<xs:element name='a'>\n</xs:schema>",
         ":3:3: error: not well-formed XML: mismatched tag (passed over: file)"},
        {"not_a_schema.xsd", "<root/>",
         ":1:1: error: not an XML Schema file (root element 'root') (passed over: file)"},
        {"unknown_type.xsd",
         schema("urn:bad:1",
                "\n<xs:element name='e'><xs:complexType>\n  <xs:attribute name='a' type='t:Nope'/>"
                "</xs:complexType></xs:element>"),
         ":3:3: error: unknown type '{urn:bad:1}Nope'"},
        {"unknown_group.xsd",
         schema("urn:bad:2", "\n<xs:complexType name='C'>\n <xs:attributeGroup ref='t:Missing'/></xs:complexType>"),
         ":3:2: error: unknown attribute group '{urn:bad:2}Missing' (passed over: attributeGroup 'Missing')"},
        {"unknown_model_group.xsd",
         schema("urn:bad:3",
                "\n<xs:complexType name='C'><xs:sequence>\n<xs:group ref='t:G'/></xs:sequence></xs:complexType>"),
         ":3:1: error: unknown group '{urn:bad:3}G' (passed over: group 'G')"},
        {"derivation_cycle.xsd",
         schema("urn:bad:4",
                "\n<xs:simpleType name='A'><xs:restriction base='t:B'/></xs:simpleType>"
                "\n<xs:simpleType name='B'><xs:restriction base='t:A'/></xs:simpleType>"
                "<xs:attribute name='g' type='t:A'/>"),
         "error: derivation cycle through type '{urn:bad:4}"},
        {"complex_cycle.xsd",
         schema("urn:bad:5",
                "\n<xs:complexType name='A'><xs:complexContent><xs:extension base='t:B'/></xs:complexContent>"
                "</xs:complexType>\n<xs:complexType name='B'><xs:complexContent><xs:extension base='t:A'/>"
                "</xs:complexContent></xs:complexType><xs:element name='e' type='t:A'/>"),
         "error: derivation cycle through complex type '"},
        {"many_enumerations.xsd", schema("urn:bad:6", many + "<xs:attribute name='m' type='t:Many'/>"),
         "error: more than 10000 enumeration values; values of type '{urn:bad:6}Many' will fail (passed over: facet "
         "enumeration)"},
        {"bad_pattern.xsd",
         schema("urn:bad:7",
                "\n<xs:simpleType name='P'><xs:restriction base='xs:string'>\n  <xs:pattern value='\\p{IsKlingon}'/>"
                "</xs:restriction></xs:simpleType><xs:attribute name='p' type='t:P'/>"),
         ":3:3: error: pattern '\\p{IsKlingon}' cannot be used: the block escape '\\p{IsKlingon}' cannot be "
         "translated"},
        {"deep.xsd",
         [] {
             std::string deep = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
             // 300 open tags pass the limit of 256 in the expected message. They are never closed,
             // so reading has to stop on the depth and not on the missing end tags.
             for (int i = 0; i < 300; ++i) deep += "<a>";
             return deep;
         }(),
         "error: elements nested deeper than 256"},
        {"entities.xsd",
         "<!DOCTYPE s [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>"
         "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c "
         "'&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
         "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e "
         "'&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>]>"
         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
         "targetNamespace='urn:bad:8'><xs:annotation><xs:documentation>&e;&e;&e;&e;&e;&e;&e;&e;"
         "</xs:documentation></xs:annotation></xs:schema>",
         "error: not well-formed XML: limit on input amplification factor (from DTD and entities) breached"},
    };
    // One folder serves all cases, which works because each case writes under its own file name.
    SchemaFolder folder;
    std::string good = folder.write("good.xsd", schema("urn:good", "<xs:element name='fine'/>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write(c.name, c.text);
        // The bad file is named first, so the good one has to load after the fault has been met.
        auto set = SchemaSet::load({path, good});
        ASSERT_NE(set, nullptr);
        std::string all = xsdtest::allDiagnostics(*set);
        // An expectation that starts with a colon holds an exact position, so the file's path goes
        // in front and the message must belong to that file. The others are searched as they
        // stand, without a position.
        std::string needle = c.expected[0] == ':' ? path + c.expected : c.expected;
        EXPECT_NE(all.find(needle), std::string::npos) << all;
        bool goodLoaded = false;
        // The good file has a target namespace of its own, so finding that URI proves that it was
        // loaded.
        for (const auto& ns : set->namespaces()) goodLoaded = goodLoaded || ns.uri == "urn:good";
        EXPECT_TRUE(goodLoaded);
    }
}

// A type whose pattern cannot be translated still loads, but its values are rejected instead of
// passing unchecked. The count 99999 in the pattern is above the 65535 named in the diagnostic.
TEST(BadSchemas, ValuesOfATypeThatCannotBeCheckedFail) {
    SchemaFolder folder;
    std::string path = folder.write(
        "p.xsd", schema("urn:p",
                        "<xs:simpleType name='P'><xs:restriction base='xs:string'><xs:pattern value='[a-z]{99999}'/>"
                        "</xs:restriction></xs:simpleType><xs:element name='e'><xs:complexType>"
                        "<xs:attribute name='p' type='t:P'/></xs:complexType></xs:element>"));
    std::shared_ptr<const SchemaSet> set = SchemaSet::load({path});
    tavsd::xsd::serveSchemaSet(set);
    EXPECT_TRUE(xsdtest::hasDiagnostic(*set, "a count above 65535 cannot be translated"))
        << xsdtest::allDiagnostics(*set);
    xsdtest::Lookup lookup(*set, "urn:p");
    SDId id = 0;
    ASSERT_EQ(lookup.attribute(u"e", u"p", &id), SD_OK);
    SDChar value[8];
    EXPECT_EQ(lookup.info.attributeFromString58(id, u"abc", value), SDERR_BADCHAR);
    // "abc" is far too short for the pattern anyway, so the error code alone would prove little.
    // The explanation shows that the value failed because the check could not be made.
    EXPECT_NE(set->explainRejection(u"urn:p", id, u"abc").find("cannot be checked"), std::string::npos);
    tavsd::xsd::serveSchemaSet(nullptr);
}

// a.xsd includes b.xsd, which includes a.xsd again. The second include must end in a message and
// not in another reading.
TEST(BadSchemas, IncludeCycleIsReadOnce) {
    SchemaFolder folder;
    std::string a =
        folder.write("a.xsd", schema("urn:c", "<xs:include schemaLocation='b.xsd'/><xs:element name='x'/>"));
    folder.write("b.xsd", schema("urn:c", "<xs:include schemaLocation='a.xsd'/><xs:element name='y'/>"));
    auto set = SchemaSet::load({a});
    EXPECT_TRUE(xsdtest::hasDiagnostic(*set, "b.xsd:1:")) << xsdtest::allDiagnostics(*set);
    EXPECT_TRUE(xsdtest::hasDiagnostic(*set, "include cycle"));
    ASSERT_EQ(set->namespaces().size(), 1u);
    // One element from each file: x and y.
    EXPECT_EQ(set->namespaces()[0].elements, 2u);
}

TEST(BadSchemas, MissingFilesAndFolders) {
    auto set = SchemaSet::load({"/nonexistent/x.xsd", "/nonexistent-folder/"});
    // The message has no line or column, as there was no text to have a position in.
    EXPECT_TRUE(xsdtest::hasDiagnostic(
        *set, "/nonexistent/x.xsd: error: cannot open: No such file or directory (passed over: file)"))
        << xsdtest::allDiagnostics(*set);
    EXPECT_EQ(set->schemaCount(), 0u);
}

// Truncated and garbled copies of the constructs fixture: every load ends
// with a set (maybe empty) and messages, never a crash.
TEST(BadSchemas, TruncatedAndGarbledFilesAreHandled) {
    std::ifstream in(XSD_FIXTURES "/constructs.xsd");
    std::stringstream read;
    read << in.rdbuf();
    const std::string original = read.str();
    // Guards the loops below: with an unreadable fixture the text would be empty, the first loop
    // would not run, and the remainder by garbled.size() would divide by zero.
    ASSERT_GT(original.size(), 1000u);
    SchemaFolder folder;
    // The fixed seed gives the same garbled texts in each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto random = [&seed] {
        // A linear congruential step on 32 bits; unsigned overflow wraps by definition. The low
        // bits of such a sequence repeat after short periods, so the shift drops the lowest eight.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // The first cut is at 0, so an empty file needs a message too. The cut stays below the size,
    // so the whole text is not tried.
    for (size_t cut = 0; cut < original.size(); cut += 37) {
        std::string path = folder.write("cut.xsd", original.substr(0, cut));
        auto set = SchemaSet::load({path});
        ASSERT_NE(set, nullptr);
        EXPECT_FALSE(set->diagnostics().empty()) << cut;
    }
    // The list has markup characters, which break the structure, and a NUL, which std::string
    // carries like any other character. An element is one byte, so sizeof gives the number of
    // entries.
    const char replacements[] = {'<', '>', '"', '\'', ':', '/', '&', '\0', 'x', ' '};
    for (int round = 0; round < 300; ++round) {
        std::string garbled = original;
        // Each round starts from the intact text and changes up to four places; a draw may hit the
        // same place twice or put back the character already there.
        for (int k = 0; k < 4; ++k) garbled[random() % garbled.size()] = replacements[random() % sizeof replacements];
        std::string path = folder.write("garbled.xsd", garbled);
        std::shared_ptr<const SchemaSet> set = SchemaSet::load({path});
        ASSERT_NE(set, nullptr);
        // Whatever loaded answers its lookups.
        tavsd::xsd::serveSchemaSet(set);
        // With nothing loaded the count is 0 and the loop does not run. Results are not checked,
        // since a garbled file may have lost the names; the calls only have to return.
        for (uint32_t i = 0; i < set->schemaCount(); ++i) {
            SDSchemaInfo info{};
            set->fill(i, &info);
            SDId id = 0;
            info.getElementIdFromName(u"top", &id);
            // The element is whatever id the lookup before left, or 0 if it wrote nothing, so this
            // call also gets ids that stand for no element.
            info.getAttributeIdFromName(id, u"version", &id);
        }
        tavsd::xsd::serveSchemaSet(nullptr);
    }
}

}  // namespace
