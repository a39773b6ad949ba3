// sdtool with XML Schema files: check --schema, the schemas command, and the
// SAML schemas that Debian ships (opensaml-schemas, xmltooling-schemas),
// read whole.
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

namespace {

using sdtool_test::Outcome;
using sdtool_test::RunOptions;
using sdtool_test::runSdtool;
using sdtool_test::TempFolder;

// These tests run sdtool over XML Schema files and compare its exit code, messages and counts.
// Most go through runIsolated, which keeps schemas from the provider's own folder out of the run,
// so that results depend on the --schema arguments. Small schemas are written to a TempFolder; the
// example schema and its inventory document are shared by several tests, whose expected positions
// and counts must change along with them. The last test reads installed system schemas, splits the
// --json output into lines with the help of member and baseName, and tallies what was passed over
// by reason.
const std::string kInventory = "http://example.org/ns/inventory";

// sdtool with the XSD provider's schema folder pointed at an empty one, so
// that only the schemas a test names are read.
Outcome runIsolated(const std::vector<std::string>& args) {
    // Being static, the folder is made on the first call and stays until the program ends, so all
    // calls share it. It must remain empty: a schema written there would be seen by every later
    // isolated run.
    static TempFolder empty;
    RunOptions options;
    options.env["TAVSD_SCHEMA_DIR"] = empty.path() + "/";
    return runSdtool(args, options);
}

// Counts occurrences that do not overlap, since each search resumes after the whole of the last
// match: "aa" is found twice in "aaaa". The text sought must not be empty, or the position would
// never advance and the loop would not end.
size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// The two attributes have types with different rules, so one document can break both: "twelve" is
// no int, and "1.5." is no decimal because of its second point.
const char* const kGoodSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:good">
  <xs:element name="e"><xs:complexType>
    <xs:attribute name="n" type="xs:int"/>
    <xs:attribute name="d" type="xs:decimal"/>
  </xs:complexType></xs:element>
</xs:schema>
)";

TEST(SdtoolXsd, ABadSchemaIsReportedWithItsPlaceAndTheRestLoads) {
    TempFolder folder;
    folder.write("good.xsd", kGoodSchema);
    std::string bad =
        folder.write("bad.xsd",
                     "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:bad\">\n"
                     "  <xs:element name=\"x\">\n</xs:schema>\n");
    std::string document = folder.write("doc.xml",
                                        "<g:e xmlns:g=\"urn:good\" n=\"12\" d=\"1.5\"/>\n"
                                        "");
    std::string wrong = folder.write("wrong.xml", "<g:e xmlns:g=\"urn:good\" n=\"twelve\" d=\"1.5.\"/>\n");
    // The folder is given as a whole, so the good schema has to load although its neighbour cannot
    // be parsed. Messages about schemas are expected in err, findings about documents in out.
    Outcome run = runIsolated({"check", "--schema", folder.path(), document, wrong});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("sdtool: " + bad + ":3:"), std::string::npos) << run.err;
    // One finding for n and one for d, both on the document's single line. The summary below
    // counts refused values as converted too: 2 documents with 2 attributes each make 4.
    EXPECT_EQ(countOf(run.out, wrong + ":1:"), 2u) << run.out;
    EXPECT_EQ(countOf(run.out, document + ":"), 0u) << run.out;
    EXPECT_NE(run.out.find("2 documents, 2 elements, 4 attributes converted, 2 failures, 0 warnings, 0 notes\n"),
              std::string::npos)
        << run.out;

    // The same with --json: the schema's message is an object of its own.
    Outcome json = runIsolated({"--json", "check", "--schema", bad, "--schema", folder.path() + "/good.xsd", wrong});
    EXPECT_EQ(json.exitCode, 1);
    // With --json the schema's message is looked for in out, among the other objects, and no
    // longer in err.
    EXPECT_NE(json.out.find("{\"schemaDiagnostic\":{\"severity\":\"error\",\"file\":\"" + bad + "\",\"line\":3,"),
              std::string::npos)
        << json.out;
}

TEST(SdtoolXsd, UsageErrorsAndTheProvidersBesideTheRunsSchemas) {
    // A wrong --schema argument ends with 2, not with the 1 that failures in a document give, so a
    // caller can tell a mistyped path from a bad document.
    Outcome missing = runIsolated({"check", "--schema", "/nonexistent/x.xsd", EXAMPLE_DOCUMENT});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--schema /nonexistent/x.xsd: no such file or folder"), std::string::npos)
        << missing.err;
    // Here --schema is the last argument and has no value after it.
    Outcome bare = runIsolated({"check", EXAMPLE_DOCUMENT, "--schema"});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_NE(bare.err.find("--schema needs a file or folder"), std::string::npos) << bare.err;
    // The providers command does not take --schema, even with a folder that exists.
    EXPECT_EQ(runIsolated({"providers", "--schema", EXAMPLE_SCHEMA_DIR}).exitCode, 2);

    // The example provider's namespace answers as it did without --schema.
    Outcome plain = runIsolated({"check", EXAMPLE_DOCUMENT});
    Outcome both = runIsolated({"check", "--schema", EXAMPLE_SCHEMA_DIR, EXAMPLE_DOCUMENT});
    // The plain run serves as the expected value, so this holds whatever the example document's
    // findings are. The added schema describes another namespace and must not change a single
    // line.
    EXPECT_EQ(both.exitCode, plain.exitCode);
    EXPECT_EQ(both.out, plain.out);

    // The lookups of the other commands see the run's schemas too.
    Outcome parse = runIsolated({"parse", "--schema", EXAMPLE_SCHEMA_DIR, "{" + kInventory + "}paint@price", "12.50"});
    // The attribute is named as {namespace}element@attribute. Its type allows two fraction digits,
    // so 12.50 passes and 12.505, with three, is refused below.
    EXPECT_EQ(parse.exitCode, 0) << parse.out << parse.err;
    Outcome refused =
        runIsolated({"parse", "--schema", EXAMPLE_SCHEMA_DIR, "{" + kInventory + "}paint@price", "12.505"});
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
}

TEST(SdtoolXsd, TheExampleSchemaFolderChecksItsDocument) {
    Outcome run = runIsolated({"check", "--schema", EXAMPLE_SCHEMA_DIR, INVENTORY_DOCUMENT});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
    const std::string at = std::string(INVENTORY_DOCUMENT) + ":";
    const std::string paint = "{" + kInventory + "}paint@";
    EXPECT_EQ(run.out,
              at + "15:14: " + paint +
                  "sku: \"teal-3\": 'teal-3' does not match the pattern [A-Z]{3}-[0-9]{4} (SDERR_BADCHAR 15)\n" + at +
                  "15:27: " + paint + "price: \"7.125\": '7.125' has more than 2 fraction digits (SDERR_BADCHAR 15)\n" +
                  at + "15:55: " + paint +
                  "finish: \"shiny\": 'shiny' is not one of the 3 enumerated values (SDERR_BADCHAR 15)\n" + at +
                  "15:70: " + paint + "sizes: \"250 big\": 'big' is not a valid unsignedShort (SDERR_BADCHAR 15)\n" +
                  at + "18:42: " + paint +
                  "restocked: \"2024-02-30\": note: no such day: February has 29 days in that year\n" + at +
                  "18:65: " + paint + "discontinued: \"yes\": note: not a valid xs:boolean form, read as true\n" +
                  "1 document, 5 elements, 21 attributes converted, 4 failures, 0 warnings, 2 notes\n");
    // The 4 failures and the 2 notes add up to 6, and no notes are left.
    Outcome strict = runIsolated({"check", "--strict", "--schema", EXAMPLE_SCHEMA_DIR, INVENTORY_DOCUMENT});
    EXPECT_NE(strict.out.find("6 failures (2 of them notes, by --strict), 0 warnings, 0 notes\n"), std::string::npos)
        << strict.out;
}

// ID and IDREF values come from the host, so the library converts no text
// of them; check judges their NCName form, as it judges the other name types
// that the library takes as text.
TEST(SdtoolXsd, NameTypesAreJudgedByTheirForm) {
    TempFolder folder;
    std::string schema =
        folder.write("names.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:names">
  <xs:element name="e"><xs:complexType>
    <xs:attribute name="id" type="xs:ID"/><xs:attribute name="ref" type="xs:IDREF"/>
    <xs:attribute name="refs" type="xs:IDREFS"/><xs:attribute name="nc" type="xs:NCName"/>
    <xs:attribute name="q" type="xs:QName"/><xs:attribute name="tok" type="xs:NMTOKEN"/>
  </xs:complexType></xs:element>
</xs:schema>
)");
    // The values sit at the edges of what is allowed: spaces around an ID, a list of two
    // references, a name with accented letters as UTF-8 bytes, and an NMTOKEN that starts with a
    // digit and holds a colon. In the escaped name, t ends the hex escape before it; a letter from
    // a to f there would be read as part of the escape.
    std::string good = folder.write("good.xml",
                                    "<n:e xmlns:n=\"urn:names\" id=\" a1 \" ref=\"_b.2-c\" refs=\"a b\" "
                                    "nc=\"\xC3\xA9t\xC3\xA9\" q=\"n:e\" tok=\"1:a\"/>\n");
    // Run with --strict so that a mere note would also fail: exit code 0 shows that none of these
    // values drew even that.
    Outcome passes = runIsolated({"check", "--strict", "--schema", schema, good});
    EXPECT_EQ(passes.exitCode, 0) << passes.out << passes.err;

    // Each value breaks its form in one way: 1a starts with a digit, a:b holds a colon, "a b"
    // holds a space, and "n:" has nothing after the prefix.
    std::string bad = folder.write("bad.xml",
                                   "<n:e xmlns:n=\"urn:names\" id=\"1a\" ref=\"a:b\" nc=\"a b\" "
                                   "q=\"n:\" tok=\"a b\"/>\n");
    Outcome fails = runIsolated({"check", "--schema", schema, bad});
    EXPECT_EQ(fails.exitCode, 1);
    // The same kind of fault weighs differently by type: a bad ID or IDREF is a failure, a bad
    // NCName or NMTOKEN only a note. Each text is searched for on its own, so order and position
    // are free.
    for (const char* expected : {
             "@id: \"1a\": not a valid xs:NCName form, which an ID or IDREF must have (SDERR_BADCHAR 15)\n",
             "@ref: \"a:b\": not a valid xs:NCName form, which an ID or IDREF must have (SDERR_BADCHAR 15)\n",
             "@nc: \"a b\": note: not a valid xs:NCName form\n",
             "@q: \"n:\": 'n:' is not a valid QName (SDERR_BADCHAR 15)\n",
             "@tok: \"a b\": note: not a valid xs:NMTOKEN form\n",
         }) {
        EXPECT_NE(fails.out.find(expected), std::string::npos) << expected << " in\n" << fails.out;
    }
    // The failures are id, ref and q, the notes nc and tok. The totals also catch an extra
    // finding, which the searches above would miss.
    EXPECT_NE(fails.out.find("3 failures, 0 warnings, 2 notes\n"), std::string::npos) << fails.out;
}

TEST(SdtoolXsd, SchemasListsEachFileAndWhatWasPassedOver) {
    Outcome example = runIsolated({"schemas", "--schema", EXAMPLE_SCHEMA_DIR});
    EXPECT_EQ(example.exitCode, 0) << example.err;
    // The expected text stops before the namespace's number and the next check resumes after it,
    // so the number itself is left open.
    EXPECT_NE(example.out.find("--schema:\n  " + std::string(EXAMPLE_SCHEMA_DIR) + "/inventory.xsd: " + kInventory +
                               ", number "),
              std::string::npos)
        << example.out;
    EXPECT_NE(example.out.find(": 2 elements, 8 attributes (8 typed)\n1 file, 1 namespace; 0 errors, 0 notes\n"),
              std::string::npos)
        << example.out;

    // A declaration passed over is named with its place; --json gives one
    // object a line.
    TempFolder folder;
    std::string schema =
        folder.write("missing.xsd",
                     "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:m\">\n"
                     "  <xs:element name=\"e\"><xs:complexType>\n"
                     "    <xs:attribute name=\"a\" type=\"xs:int\"/>\n"
                     "    <xs:attribute name=\"b\" type=\"NoSuchType\"/>\n"
                     "  </xs:complexType></xs:element>\n</xs:schema>\n");
    Outcome listed = runIsolated({"schemas", "--schema", schema});
    // An error in a schema makes the schemas command end with 1, even though no document is being
    // checked.
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_NE(listed.out.find("  " + schema + ":4:5: error: "), std::string::npos) << listed.out;
    Outcome json = runIsolated({"--json", "schemas", "--schema", schema});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("{\"file\":{\"source\":\"--schema\",\"path\":\"" + schema +
                            "\",\"namespace\":\"urn:m\",\"number\":"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"schemaDiagnostic\":{\"source\":\"--schema\",\"severity\":\"error\",\"file\":\"" +
                            schema + "\",\"line\":4,\"column\":5,"),
              std::string::npos)
        << json.out;
    // The one bad attribute gives two errors, which are the two messages in the line count below.
    EXPECT_NE(json.out.find("\"errors\":2,"), std::string::npos) << json.out;
    EXPECT_EQ(countOf(json.out, "\n"), 5u) << json.out;  // file, namespace, two messages, summary
}

#ifdef XSD_PROVIDER_BUILT
TEST(SdtoolXsd, ProvidersListsTheXsdProvidersSchemaFolder) {
    RunOptions options;
    // This test calls runSdtool directly because runIsolated would point the same variable at its
    // empty folder, and the provider would then have no schema to list.
    options.env["TAVSD_SCHEMA_DIR"] = std::string(EXAMPLE_SCHEMA_DIR) + "/";
    Outcome run = runSdtool({"providers"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The number is spelled out here and must be the same in the provider's entry and in the
    // file's line beneath it.
    EXPECT_NE(run.out.find("libsdxsd.so: loaded\n  schema 0: accepted  number 60350  " + kInventory +
                           "  prefix inv\n  schema folder: " + EXAMPLE_SCHEMA_DIR + "/\n    " + EXAMPLE_SCHEMA_DIR +
                           "/inventory.xsd: " + kInventory + ", number 60350: 2 elements, 8 attributes (8 typed)\n"),
              std::string::npos)
        << run.out;
    // Through the provider, as through --schema.
    Outcome check = runSdtool({"check", INVENTORY_DOCUMENT}, options);
    EXPECT_EQ(check.exitCode, 1);
    // These are the counts that the same document gives with --schema, so both ways of loading the
    // schema must judge it alike.
    EXPECT_NE(check.out.find("21 attributes converted, 4 failures, 0 warnings, 2 notes\n"), std::string::npos)
        << check.out;
}
#endif

// The string value of "key" in one line of --json output (the values read
// here hold no escapes).
std::string member(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":\"");
    // A key that is absent and a value that is not a string, such as "line":4, both give an empty
    // string. The loop below depends on this: an empty passedOver means that the message reports
    // nothing skipped.
    if (at == std::string::npos) return "";
    // The 4 covers the two quotes around the key, the colon and the value's opening quote. For the
    // key path this moves 8 characters, to the first one of the value.
    at += key.size() + 4;
    return line.substr(at, line.find('"', at) - at);
}

// Without a slash rfind gives npos, and adding 1 wraps it to 0, so a bare file name comes back
// whole.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Every file of Debian's SAML and XML Security schema packages is read, and
// what is passed over is exactly what is listed here, each for its reason.
TEST(SdtoolXsdRealSchemas, EveryFileLoadsOrPassesOverWhatIsListed) {
    const std::string saml = "/usr/share/xml/opensaml", tooling = "/usr/share/xml/xmltooling";
    struct stat info {};
    // One file stands for each package. The test needs both, because the counts listed below are
    // for the two folders read together.
    if (stat((saml + "/saml-schema-metadata-2.0.xsd").c_str(), &info) != 0 ||
        stat((tooling + "/xmldsig-core-schema.xsd").c_str(), &info) != 0)
        GTEST_SKIP() << "the Debian packages opensaml-schemas and xmltooling-schemas are not installed "
                        "(.ci/run installs them)";
    // Exit code 0 is expected although many declarations are passed over: notes do not make the
    // schemas command fail.
    Outcome run = runIsolated({"--json", "schemas", "--schema", saml, "--schema", tooling});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // The authentication context classes each include the context types
    // (a file without a target namespace, read as part of each) and
    // redefine some of them.
    const size_t contextClasses = 24;
    // Counts the skipped declarations by reason. The sentences used as keys must match those in
    // the listed map letter for letter, or the comparison of the two maps fails.
    std::map<std::string, size_t> passedOver;
    std::vector<std::string> loadedFiles;
    size_t start = 0;
    // Takes one JSON object per line. Each step moves start past the newline just found before
    // searching for the next one, so text after the last newline is not looked at.
    for (size_t end = run.out.find('\n'); end != std::string::npos; start = end + 1, end = run.out.find('\n', start)) {
        std::string line = run.out.substr(start, end - start);
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the text.
        if (line.rfind("{\"file\":", 0) == 0) {
            if (line.find("\"loaded\":true") != std::string::npos) loadedFiles.push_back(member(line, "path"));
            continue;
        }
        // Drops the namespace and summary lines, so that what follows sees only messages.
        if (line.rfind("{\"schemaDiagnostic\":", 0) != 0) continue;
        EXPECT_EQ(member(line, "severity"), "note") << line;
        std::string file = baseName(member(line, "file")), message = member(line, "message");
        std::string what = member(line, "passedOver");
        // The branches sort a message by its file name together with either its wording or what it
        // passed over. The context types file has two branches, one for the file skipped as a
        // whole and one for a single attribute in it.
        if (file.rfind("cs-sstc-schema-", 0) == 0 && file.find("-1.1.xsd") != std::string::npos &&
            message.rfind("second global", 0) == 0) {
            ++passedOver["SAML 1.1 declares again what SAML 1.0 declares in the same namespace"];
        } else if (file.rfind("saml-schema-authn-context-", 0) == 0 && what == "redefine content") {
            ++passedOver["a context class's redefinitions (read as an include)"];
        } else if (file == "saml-schema-authn-context-types-2.0.xsd" && what == "file") {
            ++passedOver["the context types on their own: no target namespace"];
        } else if (file == "saml-schema-authn-context-types-2.0.xsd" && what == "attribute 'min' of element 'Length'") {
            ++passedOver["Length@min of RestrictedLengthType, a second type for the local element Length"];
        } else if (file == "soap-envelope.xsd" && message.find("is unqualified") != std::string::npos) {
            ++passedOver["SOAP's unqualified local elements faultcode, faultstring, faultactor, detail"];
        } else {
            // A message that fits no branch is accepted only if it passes nothing over. Any other
            // fails here with its full line, so a new kind of omission cannot go unnoticed.
            EXPECT_EQ(what, "") << "passed over, and not listed: " << line;
        }
    }
    // The Length@min entry is one more than the number of context classes, 24 + 1 = 25, because
    // the types file is read once within each class and once on its own.
    const std::map<std::string, size_t> listed = {
        {"SAML 1.1 declares again what SAML 1.0 declares in the same namespace", 69},
        {"a context class's redefinitions (read as an include)", contextClasses},
        {"the context types on their own: no target namespace", 1},
        {"Length@min of RestrictedLengthType, a second type for the local element Length", contextClasses + 1},
        {"SOAP's unqualified local elements faultcode, faultstring, faultactor, detail", 4},
    };
    // Whole maps are compared, so a reason that no longer occurs fails just as a changed count
    // does.
    EXPECT_EQ(passedOver, listed) << run.out;
    // Every file named loads, the context types as part of each includer.
    std::set<std::string> loaded(loadedFiles.begin(), loadedFiles.end());
    // Each name is tried in both folders, since a file may belong to either package. Turning the
    // list into a set first means that a path reported as loaded more than once still counts as 1.
    for (const std::string& folder : {saml, tooling}) {
        for (const char* name :
             {"saml-schema-metadata-2.0.xsd", "saml-schema-assertion-2.0.xsd", "saml-schema-protocol-2.0.xsd",
              "xmldsig-core-schema.xsd", "xenc-schema.xsd", "xmldsig11-schema.xsd", "xenc11-schema.xsd",
              "soap-envelope.xsd", "saml-schema-authn-context-pword-2.0.xsd"}) {
            std::string path = folder + "/" + name;
            if (stat(path.c_str(), &info) != 0) continue;  // of the other package
            EXPECT_EQ(loaded.count(path), 1u) << path << " in\n" << run.out;
        }
    }
    EXPECT_NE(run.out.find("\"errors\":0,"), std::string::npos) << run.out;

    // What SAML metadata needs reads without a message.
    Outcome core =
        runIsolated({"schemas", "--schema", saml + "/saml-schema-metadata-2.0.xsd", "--schema",
                     saml + "/saml-schema-assertion-2.0.xsd", "--schema", saml + "/saml-schema-protocol-2.0.xsd",
                     "--schema", tooling + "/xmldsig-core-schema.xsd", "--schema", tooling + "/xenc-schema.xsd"});
    EXPECT_EQ(core.exitCode, 0) << core.out;
    // The five files named have five different target namespaces, so both counts are 5. Requiring
    // 0 notes is stricter than the exit code, which notes leave at 0.
    EXPECT_NE(core.out.find("5 files, 5 namespaces; 0 errors, 0 notes\n"), std::string::npos) << core.out;
}

}  // namespace
