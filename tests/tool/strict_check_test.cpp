// check --strict, the notes on values that do not exist (a 30th of February,
// a real number beyond its type's range), and the XMLSchema-instance
// attributes that any document may carry.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

namespace {

using sdtool_test::Outcome;
using sdtool_test::runSdtool;
using sdtool_test::TempFolder;

// Every test here runs sdtool through runSdtool and judges it by exit code, out and err. The first
// test feeds single values to parse and reads the reply through noteOf; the others run check over
// a document and compare its finding lines and summary counts. Three exit codes are told apart: 0
// for a pass, 1 for failures found, 2 for wrong usage.
const std::string kPalette = "http://example.org/ns/palette";

// Gives the text of the first note in parse's output, or an empty string when there is none, which
// the table of plain values relies on. A wrong exit code is recorded but does not stop the search.
std::string noteOf(const std::string& type, const std::string& text) {
    Outcome run = runSdtool({"parse", type, text});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    size_t at = run.out.find("\n  note: ");
    if (at == std::string::npos) return "";
    // The marker begins with a newline at position at, so the search for the line's end starts one
    // past it; otherwise it would find that same newline. The 9 below is the marker's length:
    // newline, two spaces, "note:" and a space.
    size_t end = run.out.find('\n', at + 1);
    return run.out.substr(at + 9, end - at - 9);
}

TEST(SdtoolStrictNotes, DaysThatTheCalendarLacksAndRealsReadAsInfinities) {
    // Each row holds type, text and expected note. 1900 divides by 4 but also by 100 and not by
    // 400, so its February has 28 days. The year -0001 has no leap day while -0004, below, has
    // one: the year number is used as written. For float, 3.4028236e38 lies just past the point
    // where rounding goes to infinity, and 3.4028234e38 just short of it.
    const std::vector<std::vector<std::string>> noted = {
        {"date", "2024-02-30", "no such day: February has 29 days in that year"},
        {"date", "2023-02-29", "no such day: February has 28 days in that year"},
        {"date", "1900-02-29Z", "no such day: February has 28 days in that year"},
        {"date", "-0001-02-29", "no such day: February has 28 days in that year"},
        {"date", "2024-04-31", "no such day: April has 30 days"},
        {"dateTime", "2024-06-31T10:00:00Z", "no such day: June has 30 days"},
        {"dateTime", "12023-11-31T00:00:00", "no such day: November has 30 days"},
        {"double", "1e400", "beyond the range of xs:double: read as an infinity"},
        {"double",
         "-179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322"
         "407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601"
         "246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938"
         "479716304835356329624224137216.0",
         "beyond the range of xs:double: read as an infinity"},
        {"double", "1e99999999999999999999999", "beyond the range of xs:double: read as an infinity"},
        {"float", "3.4028236e38", "beyond the range of xs:float: read as an infinity"},
        {"float", "1e39", "beyond the range of xs:float: read as an infinity"},
    };
    for (const auto& c : noted) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        EXPECT_EQ(noteOf(c[0], c[1]), c[2]);
    }
    // Days that exist, and reals that round to a finite value or to zero.
    const std::vector<std::vector<std::string>> plain = {
        {"date", "2024-02-29"},
        {"date", "2000-02-29"},
        {"date", "-0004-02-29"},
        {"date", "2023-01-31"},
        {"dateTime", "2023-12-31T23:59:59"},
        {"double", "1.7976931348623157e308"},
        {"double", "1e-400"},
        {"double", "0.000001e-99999999999999999999"},
        {"double", "INF"},
        {"double", "-INF"},
        {"float", "3.4028234e38"},
        {"float", "1e-50"},
    };
    // Values too small for the type become zero without a note, even with an exponent of twenty
    // digits. INF and -INF get none either, since there the text itself asks for an infinity.
    for (const auto& c : plain) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        EXPECT_EQ(noteOf(c[0], c[1]), "");
    }
}

TEST(SdtoolStrictCheck, NotesCountAsFailures) {
    // Both runs read the same document, so their summaries differ by the flag alone: 3 failures
    // and 6 notes become 9 failures and 0 notes, while the 2 warnings stay warnings.
    Outcome lenient = runSdtool({"check", EXAMPLE_DOCUMENT});
    Outcome strict = runSdtool({"check", "--strict", EXAMPLE_DOCUMENT});
    EXPECT_EQ(strict.exitCode, 1);
    const std::string at = std::string(EXAMPLE_DOCUMENT) + ":";
    EXPECT_NE(
        strict.out.find(at + "20:39: {" + kPalette +
                        "}swatch@locked: \"yes\": failure by --strict: not a valid xs:boolean form, read as true\n"),
        std::string::npos)
        << strict.out;
    EXPECT_NE(lenient.out.find("3 failures, 2 warnings, 6 notes\n"), std::string::npos) << lenient.out;
    EXPECT_NE(strict.out.find("9 failures (6 of them notes, by --strict), 2 warnings, 0 notes\n"), std::string::npos)
        << strict.out;

    // A document whose only findings are notes passes without --strict and
    // fails with it.
    TempFolder folder;
    std::string file = folder.write("noted.xml", "<pal:palette xmlns:pal=\"" + kPalette +
                                                     "\" created=\"2024-02-30T00:00:00Z\">"
                                                     "<pal:swatch opacity=\"1e400\"/></pal:palette>\n");
    EXPECT_EQ(runSdtool({"check", file}).exitCode, 0);
    Outcome json = runSdtool({"--json", "check", "--strict", file});
    EXPECT_EQ(json.exitCode, 1);
    // The conversion itself succeeded, so result stays SD_OK and code 0 even though kind is now
    // failure; "strict":true marks the finding as a raised note.
    EXPECT_NE(
        json.out.find("\"kind\":\"failure\",\"strict\":true,\"namespace\":\"" + kPalette +
                      "\",\"element\":\"palette\",\"attribute\":\"created\",\"text\":\"2024-02-30T00:00:00Z\","
                      "\"result\":\"SD_OK\",\"code\":0,\"note\":\"no such day: February has 29 days in that year\"}"),
        std::string::npos)
        << json.out;
    // strictFailures is a part of failures, not an addition to it: the day and the opacity are the
    // 2 in both.
    EXPECT_NE(json.out.find("\"failures\":2,\"warnings\":0,\"notes\":0,\"passedOver\":0,\"strictFailures\":2,"),
              std::string::npos)
        << json.out;

    // It belongs to check alone.
    Outcome misplaced = runSdtool({"parse", "--strict", "int", "1"});
    EXPECT_EQ(misplaced.exitCode, 2);
    EXPECT_NE(misplaced.err.find("--strict belongs to check"), std::string::npos) << misplaced.err;
}

TEST(SdtoolStrictCheck, SchemaInstanceAttributesAreKnown) {
    TempFolder folder;
    std::string file = folder.write(
        "xsi.xml", "<pal:palette xmlns:pal=\"" + kPalette +
                       "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                       "  xsi:schemaLocation=\"" +
                       kPalette +
                       " palette.xsd\" xsi:noNamespaceSchemaLocation=\"a.xsd\">\n"
                       "<pal:swatch xsi:type=\"pal:swatch\" xsi:nil=\" true \"/><pal:swatch xsi:nil=\"0\"/>\n"
                       "<pal:swatch xsi:nil=\"yes\"/><pal:swatch xsi:nill=\"true\"/></pal:palette>\n");
    Outcome run = runSdtool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    // The whole output is compared, so a line about schemaLocation, noNamespaceSchemaLocation or
    // xsi:type would fail the test. The 3 conversions match the three xsi:nil values, the refused
    // "yes" included. That "yes" is a failure without --strict, unlike the one in swatch@locked,
    // which is only a note.
    EXPECT_EQ(run.out, file + ":4:13: {" + kPalette +
                           "}swatch@{http://www.w3.org/2001/XMLSchema-instance}nil: \"yes\": not a valid xs:boolean "
                           "form (SDERR_BADCHAR 15)\n" +
                           file + ":4:40: warning: {" + kPalette +
                           "}swatch@{http://www.w3.org/2001/XMLSchema-instance}nill: \"true\": no such attribute in "
                           "the XMLSchema-instance namespace (SDERR_NOTFOUND 25)\n"
                           "1 document, 5 elements, 3 attributes converted, 1 failure, 1 warning, 0 notes\n");
}

}  // namespace
