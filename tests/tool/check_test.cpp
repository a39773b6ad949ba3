// sdtool check over the sample document and over generated documents:
// ill-formed, huge, deeply nested, and in other encodings than UTF-8.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

namespace {

using sdtool_test::Outcome;
using sdtool_test::runSdtool;
using sdtool_test::TempFolder;

// Every generated document here declares this namespace, and the expected lines spell it in braces
// before the element name. Its length of 29 characters also sets the columns that are written out
// as numbers below, so a longer or shorter name moves them.
const std::string kPalette = "http://example.org/ns/palette";

// Counts matches that do not overlap, since the search goes on behind the match it found: "aa"
// occurs twice in "aaaa". `what` must hold at least one character, as the search moves on by its
// length.
size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// A palette document of `swatches` swatch elements, one a line.
std::string paletteDocument(size_t swatches) {
    std::string document = "<?xml version=\"1.0\"?>\n<pal:palette xmlns:pal=\"" + kPalette + "\" name=\"big\">\n";
    // Every swatch has four attributes whose values convert without a finding, and the root adds
    // one more. So n swatches give n + 1 elements and 4n + 1 attributes, which is how the totals
    // for the large document come about.
    for (size_t i = 0; i < swatches; ++i)
        document +=
            "  <pal:swatch name=\"s" + std::to_string(i) + "\" colour=\"#00A0B0\" opacity=\"0.5\" locked=\"true\"/>\n";
    return document + "</pal:palette>\n";
}

TEST(SdtoolCheck, TheSampleDocumentShowsEveryOutcome) {
    Outcome run = runSdtool({"check", EXAMPLE_DOCUMENT});
    // Only failures lead to exit status 1. Notes and warnings alone leave it at 0, as the tests
    // with standard input and with many attributes show.
    EXPECT_EQ(run.exitCode, 1) << run.err;  // conversions failed
    EXPECT_EQ(run.err, "");
    const std::string at = std::string(EXAMPLE_DOCUMENT) + ":";
    const std::string badChar =
        "the text holds a character or form that the datatype does not allow (SDERR_BADCHAR 15)";
    // The whole output is compared, so an extra, lost or reordered finding fails the test. A
    // finding about an attribute points at the attribute's name. The lines add up to the summary:
    // six notes, then three failures, then two warnings. A note does not stop the conversion, so a
    // wrapped number still counts as converted.
    EXPECT_EQ(run.out,
              at + "20:28: {" + kPalette + "}swatch@opacity: \"\": note: empty text\n" + at + "20:39: {" + kPalette +
                  "}swatch@locked: \"yes\": note: not a valid xs:boolean form, read as true\n" + at + "21:17: {" +
                  kPalette + "}gradient@angle: \"99999999999\": note: wrapped at 32 bits\n" + at + "21:37: {" +
                  kPalette + "}gradient@transition: \"P\": note: not a valid xs:duration form\n" + at + "22:16: {" +
                  kPalette + "}palette@version: \"70000\": note: wrapped at 16 bits\n" + at + "22:32: {" + kPalette +
                  "}palette@created: \"2024-10-01T09:30:0.00Z\": note: not a valid xs:dateTime form\n" + at +
                  "26:29: {" + kPalette + "}swatch@colour: \"B7410E\": " + badChar + "\n" + at + "27:17: {" + kPalette +
                  "}gradient@angle: \"+45\": " + badChar + "\n" + at + "27:29: {" + kPalette +
                  "}gradient@transition: \"5 seconds\": " + badChar + "\n" + at + "30:3: warning: {" + kPalette +
                  "}circle: no such element in the namespace (SDERR_NOTFOUND 25)\n" + at + "31:15: warning: {" +
                  kPalette + "}swatch@shade: \"dark\": no such attribute on that element (SDERR_NOTFOUND 25)\n" +
                  "1 document, 12 elements, 26 attributes converted, 3 failures, 2 warnings, 6 notes\n"
                  "1 name passed over: no schema has its namespace (urn:example:ink)\n");

    // --values: what a client would store, the schema's own code 58 and the
    // built-in xml:lang included.
    Outcome values = runSdtool({"check", "--values", EXAMPLE_DOCUMENT});
    EXPECT_EQ(values.exitCode, 1);
    // These are looked up as parts of the output, not compared with all of it. Every entry ends in
    // a newline, so nothing may follow the value on its line. Two of them show that the text
    // formatted from the stored value can differ from the source: PT0.5S comes back as PT0.50S.
    for (const std::string& expected : {
             at + "9:40: {" + kPalette +
                 "}palette@created: \"2024-10-01T09:30:00Z\" = \"2024-10-01T09:30:0.00Z\": "
                 "note on the formatted text: not a valid xs:dateTime form\n",
             at + "11:27: {" + kPalette + "}swatch@colour: \"#B7410E\" = \"#B7410E\"\n",
             at + "12:15: {" + kPalette + "}swatch@{http://www.w3.org/XML/1998/namespace}lang: \"en\" = \"en\"\n",
             at + "13:28: {" + kPalette + "}gradient@transition: \"PT0.5S\" = \"PT0.50S\"\n",
         }) {
        EXPECT_NE(values.out.find(expected), std::string::npos) << "expected " << expected << " in\n" << values.out;
    }
    // The 26 in the summary counts attempts, the three failures among them, and a failure prints
    // no value. The searched text is the closing quote of the source, the equals sign and the
    // opening quote of the value, which stand together once on each value line.
    EXPECT_EQ(countOf(values.out, "\" = \""), 26u - 3u);  // every conversion that succeeded
}

TEST(SdtoolCheck, JsonGivesOneObjectPerFindingAndASummary) {
    Outcome run = runSdtool({"--json", "check", EXAMPLE_DOCUMENT});
    EXPECT_EQ(run.exitCode, 1);
    // The counts per kind match the plain report of the same document, so both forms of output
    // must change together.
    EXPECT_EQ(countOf(run.out, "\"kind\":\"failure\""), 3u);
    EXPECT_EQ(countOf(run.out, "\"kind\":\"warning\""), 2u);
    EXPECT_EQ(countOf(run.out, "\"kind\":\"note\""), 6u);
    EXPECT_NE(run.out.find(
                  "{\"file\":\"" + std::string(EXAMPLE_DOCUMENT) +
                  "\",\"line\":26,\"column\":29,\"kind\":\"failure\",\"namespace\":\"" + kPalette +
                  "\",\"element\":\"swatch\",\"attribute\":\"colour\",\"text\":\"B7410E\",\"result\":\"SDERR_BADCHAR\","
                  "\"code\":15,\"message\":\"the text holds a character or form that the datatype does not allow\"}\n"),
              std::string::npos)
        << run.out;
    // A note comes with a successful result: the code stays 0 and the remark stands in a field of
    // its own, where a failure has its message.
    EXPECT_NE(run.out.find("\"attribute\":\"angle\",\"text\":\"99999999999\",\"result\":\"SD_OK\",\"code\":0,"
                           "\"note\":\"wrapped at 32 bits\"}"),
              std::string::npos);
    const std::string summary =
        "{\"summary\":{\"documents\":1,\"unreadable\":0,\"elements\":12,\"converted\":26,\"failures\":3,\"warnings\":2,"
        "\"notes\":6,\"passedOver\":1,\"passedOverNamespaces\":[\"urn:example:ink\"]}}\n";
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw instead of reporting the output.
    ASSERT_GE(run.out.size(), summary.size());
    EXPECT_EQ(run.out.substr(run.out.size() - summary.size()), summary);
}

TEST(SdtoolCheck, IllFormedOrUnreadableDocumentsExitTwoWithTheParsersMessage) {
    TempFolder folder;
    const std::string mismatched = folder.write(
        "mismatched.xml", "<pal:palette xmlns:pal=\"" + kPalette + "\">\n  <pal:swatch>\n</pal:palette>\n");
    const std::string unclosed = folder.write("unclosed.xml", "<a>\n<b>");
    const std::string empty = folder.write("empty.xml", "");
    const std::string entity =
        folder.write("entity.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>");
    // Entities that expand a billion-fold: the parser's guard stops them.
    std::string entities = "<!ENTITY e0 \"lol\">";
    // Each entity names the one before it ten times, so e9 stands for 10^9 copies of "lol", some 3
    // GB of text from a document of a few hundred bytes.
    for (int i = 1; i < 10; ++i) {
        entities += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) entities += "&e" + std::to_string(i - 1) + ";";
        entities += "\">";
    }
    const std::string bomb =
        folder.write("bomb.xml", "<!DOCTYPE a [" + entities + "]><a xmlns=\"" + kPalette + "\" b=\"&e9;\"/>");
    // The message is matched as a part of standard error, so a case can give just the stable start
    // of it: for the entity bomb only the line is fixed, not the column or the wording. The last
    // two cases fail before any parsing and therefore carry no position.
    struct Expect {
        std::string file;
        std::string message;
    } cases[] = {
        {mismatched, mismatched + ":3:3: mismatched tag"},
        {unclosed, unclosed + ":2:4: no element found"},
        {empty, empty + ":1:1: no element found"},
        {bomb, bomb + ":1:"},
        {folder.path() + "/missing.xml", folder.path() + "/missing.xml: cannot be read: No such file or directory"},
        {folder.path(), folder.path() + ": cannot be read: it is a directory"},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.file);
        Outcome run = runSdtool({"check", c.file});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("sdtool: " + c.message), std::string::npos) << run.err;
    }
    // External entities are never fetched: the reference stays unexpanded.
    Outcome outside = runSdtool({"check", entity});
    // The root has no namespace, so there is nothing to convert either, and the skipped reference
    // is not an error.
    EXPECT_EQ(outside.exitCode, 0) << outside.err;

    // The other documents are still checked, and the exit status is the worst.
    Outcome both = runSdtool({"check", mismatched, EXAMPLE_DOCUMENT});
    EXPECT_EQ(both.exitCode, 2);
    // The broken document still adds what was read before its error: palette and swatch make 12 +
    // 2 = 14 elements. Its only attribute-like text is a namespace declaration, so the attributes
    // stay at 26. Status 2 from the first document outweighs status 1 from the second.
    EXPECT_NE(both.out.find("2 documents (1 not read to the end), 14 elements, 26 attributes converted, 3 failures"),
              std::string::npos)
        << both.out;

    Outcome json = runSdtool({"--json", "check", mismatched});
    EXPECT_EQ(json.exitCode, 2);
    // With --json the error is an object on standard output, among the findings, and it repeats
    // the exit status.
    EXPECT_NE(json.out.find("{\"error\":{\"message\":\"mismatched tag\",\"file\":\"" + mismatched +
                            "\",\"line\":3,\"column\":3,\"exit\":2}}\n"),
              std::string::npos)
        << json.out;
}

TEST(SdtoolCheck, StandardInputIsNamedByADash) {
    const std::string document = "<pal:stop xmlns:pal=\"" + kPalette + "\" offset=\"x\" colour=\"#FFD700\"/>";
    Outcome run = runSdtool({"check", "-"}, document);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Before the offset attribute stand 10 characters of tag name and space, 11 of xmlns:pal=",
    // the 29 of the namespace, a quote and a space: 52 in all, so it starts at column 53. The
    // declaration is not counted as an attribute, and the summary uses the singular for one.
    EXPECT_EQ(run.out, "<stdin>:1:53: {" + kPalette +
                           "}stop@offset: \"x\": note: not a valid xs:float form\n"
                           "1 document, 1 element, 2 attributes converted, 0 failures, 0 warnings, 1 note\n");
    // Standard input can be read through only once, so naming it twice is refused.
    EXPECT_EQ(runSdtool({"check", "-", "-"}).exitCode, 2);
}

TEST(SdtoolCheck, DocumentsInOtherEncodings) {
    TempFolder folder;
    // Latin-1, declared: the parser hands over UTF-8.
    const std::string latin1 =
        folder.write("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<pal:swatch xmlns:pal=\"" +
                                       kPalette + "\" name=\"caf\xE9\" locked=\"true\"/>\n");
    Outcome run = runSdtool({"check", "--values", latin1});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The single byte E9 of Latin-1 becomes the two bytes C3 A9, both in the quoted source and in
    // the value.
    EXPECT_NE(run.out.find("swatch@name: \"caf\xC3\xA9\" = \"caf\xC3\xA9\"\n"), std::string::npos) << run.out;

    // UTF-16 with a byte-order mark.
    std::string ascii = "<pal:swatch xmlns:pal=\"" + kPalette + "\" name=\"\x01\" opacity=\"2x\"/>";
    // These two bytes are the byte-order mark of little-endian UTF-16, so below the low byte of
    // each unit comes first.
    std::string utf16 = "\xFF\xFE";
    for (char c : ascii) {
        // The byte 1 only marks the place of the accented letter, which has no ASCII form. It
        // never reaches the file.
        if (c == '\x01') {
            utf16 += "\xE9";  // U+00E9, little-endian
            // The zero is appended as a character: as a string literal it would end at once and
            // add nothing.
            utf16 += '\0';
            continue;
        }
        utf16 += c;
        utf16 += '\0';
    }
    Outcome wide = runSdtool({"check", "--values", folder.write("utf16.xml", utf16)});
    EXPECT_EQ(wide.exitCode, 0) << wide.err;
    EXPECT_NE(wide.out.find("swatch@name: \"\xC3\xA9\" = \"\xC3\xA9\"\n"), std::string::npos) << wide.out;
    EXPECT_NE(wide.out.find("swatch@opacity: \"2x\": note: not a valid xs:double form\n"), std::string::npos)
        << wide.out;

    // Bytes that are not UTF-8 in a document that does not declare another
    // encoding, and an encoding the parser does not know.
    const std::string broken =
        folder.write("broken.xml", "<pal:swatch xmlns:pal=\"" + kPalette + "\"\n name=\"caf\xE9\"/>");
    Outcome bad = runSdtool({"check", broken});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(broken + ":2:11: not well-formed (invalid token)"), std::string::npos) << bad.err;
    const std::string unknown = folder.write("koi8.xml", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>");
    Outcome koi8 = runSdtool({"check", unknown});
    EXPECT_EQ(koi8.exitCode, 2);
    EXPECT_NE(koi8.err.find("unknown encoding"), std::string::npos) << koi8.err;
}

TEST(SdtoolCheck, DeepNestingIsNoProblem) {
    // With the palette around them the gradients reach level 20001, exactly the limit passed
    // below. The option is needed because the default depth is lower.
    constexpr size_t kDepth = 20000;
    std::string document = "<pal:palette xmlns:pal=\"" + kPalette + "\">";
    for (size_t i = 0; i < kDepth; ++i) document += "<pal:gradient angle=\"" + std::to_string(i) + "\">";
    for (size_t i = 0; i < kDepth; ++i) document += "</pal:gradient>";
    document += "</pal:palette>";
    TempFolder folder;
    Outcome run = runSdtool({"check", "--max-depth", "20001", folder.write("deep.xml", document)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("1 document, 20001 elements, 20000 attributes converted, 0 failures"), std::string::npos)
        << run.out;
}

TEST(SdtoolCheck, ManyAttributesOnOneTagEachAtItsOwnColumn) {
    // Namespace declarations stand between them: they are no attributes.
    constexpr size_t kAttributes = 30000;
    std::string tag = "<pal:swatch xmlns:pal=\"" + kPalette + "\"";
    for (size_t i = 0; i < kAttributes; ++i) {
        tag += " a" + std::to_string(i) + "=\"v\"";
        // This adds a declaration after a0, a1000 and so on up to a29000, 30 in all. Were they
        // counted as attributes or left out when columns are worked out, the number of warnings or
        // the last column would be wrong.
        if (i % 1000 == 0) tag += " xmlns:x" + std::to_string(i) + "=\"urn:x\"";
    }
    const std::string lastName = "a" + std::to_string(kAttributes - 1);
    // rfind gives the position of the space, counted from 0. One step leads to the name and one
    // more to columns counted from 1. The space and the equals sign around the name keep it from
    // matching inside another one.
    const size_t lastColumn = tag.rfind(" " + lastName + "=") + 2;
    TempFolder folder;
    // The tag comes to some 330 KB, which stays below the default limit for one start tag, so no
    // option is needed.
    Outcome run = runSdtool({"check", folder.write("wide.xml", tag + "/>")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(countOf(run.out, ": warning: "), kAttributes);
    EXPECT_NE(
        run.out.find(":1:" + std::to_string(lastColumn) + ": warning: {" + kPalette + "}swatch@" + lastName + ": "),
        std::string::npos);
}

// One large document for the tests below: made once, at test time.
class SdtoolCheckLarge : public testing::Test {
protected:
    // Runs once before the first test of this fixture. The tests share the two files and only read
    // them; the small one serves as the baseline for memory.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        small_ = folder_->write("small.xml", paletteDocument(10));
        huge_ = folder_->write("huge.xml", paletteDocument(kSwatches));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static constexpr size_t kSwatches = 250000;  // about 19 MB
    static TempFolder* folder_;
    static std::string small_;
    static std::string huge_;
};

TempFolder* SdtoolCheckLarge::folder_ = nullptr;
std::string SdtoolCheckLarge::small_;
std::string SdtoolCheckLarge::huge_;

TEST_F(SdtoolCheckLarge, MemoryStaysFlatWhateverTheDocumentsSize) {
    // The small run shows what the process needs in any case, so the difference between the two
    // peaks is what the size of the document costs.
    Outcome small = runSdtool({"check", small_});
    Outcome huge = runSdtool({"check", huge_});
    EXPECT_EQ(huge.exitCode, 0) << huge.err;
    EXPECT_EQ(huge.out, "1 document, 250001 elements, 1000001 attributes converted, 0 failures, 0 warnings, 0 notes\n");
    // No progress line when standard error is no terminal.
    EXPECT_EQ(huge.err, "");
    // The document is some 19 MB; reading it whole would show.
    EXPECT_LT(huge.maxRssKiB - small.maxRssKiB, 6 * 1024)
        << "small " << small.maxRssKiB << " KiB, huge " << huge.maxRssKiB << " KiB";
}

TEST_F(SdtoolCheckLarge, NamespacesWithoutASchemaAreCountedNotKept) {
    // Every element in a namespace of its own, with a long name: the
    // summary names a few, and memory does not grow with their number.
    std::string document = "<r>\n";
    // The names take over 120 bytes each, so keeping all 100000 would cost more than 12 MB, twice
    // what the check at the end lets through.
    const std::string longPart(120, 'n');
    for (size_t i = 0; i < 100000; ++i) document += "<e xmlns=\"urn:" + longPart + std::to_string(i) + "\" a=\"1\"/>\n";
    Outcome run = runSdtool({"check", folder_->write("namespaces.xml", document + "</r>\n")});
    Outcome small = runSdtool({"check", small_});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The elements and their attributes are left out of the counts, since no schema covers them.
    // The root without a namespace is not among the names passed over, so the number is exactly
    // 100000. The list starts with the first name met.
    EXPECT_NE(run.out.find("1 document, 0 elements, 0 attributes converted, 0 failures, 0 warnings, 0 notes\n"
                           "100000 names passed over: no schema has their namespaces (urn:" +
                           longPart + "0, "),
              std::string::npos)
        << run.out.substr(0, 400);
    EXPECT_EQ(run.out.substr(run.out.size() - 7), ", ...)\n");
    EXPECT_LT(run.maxRssKiB - small.maxRssKiB, 6 * 1024);
}

TEST_F(SdtoolCheckLarge, AProgressLineOnATerminal) {
    sdtool_test::RunOptions terminal;
    terminal.stderrIsTerminal = true;
    Outcome run = runSdtool({"check", huge_}, terminal);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("\rsdtool: " + huge_ + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" MiB read ("), std::string::npos) << run.err;
    // The line is taken away at the end, before the summary reaches the terminal.
    EXPECT_EQ(run.err.substr(run.err.size() - 4), "\r\033[K");
    // A small document shows none, even on a terminal.
    EXPECT_EQ(runSdtool({"check", small_}, terminal).err, "");
}

}  // namespace
