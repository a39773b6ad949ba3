// sdtool as a person or a script runs it: the built binary, with arguments,
// standard input and environment, judged by its output and exit code.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

// Most tests here are tables of command lines: expectRun starts the built sdtool once per row and
// looks for a text in standard output or standard error beside the exit code. Tests that need
// exact output, a changed environment or the result of an earlier run call runSdtool or runWithEnv
// themselves. The co-process test spawns the tool by hand over two pipes, because it has to read
// one answer before it writes the next line. The tool runs as a new process each time, so rows and
// tests do not depend on each other's order.
extern char** environ;

namespace {

using sdtool_test::Outcome;
using sdtool_test::runSdtool;

// Everything but the environment keeps its default, so a test that needs both input and variables
// has to fill a RunOptions itself.
Outcome runWithEnv(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    sdtool_test::RunOptions options;
    options.env = env;
    return runSdtool(args, options);
}

// A std::string rather than a literal, since tests join it with "{" and "}element@attribute" to
// name an attribute as a datatype.
const std::string kPalette = "http://example.org/ns/palette";

// One row of a table. The arguments leave out the program name, and the expected text may sit
// anywhere in the chosen stream, so a row pins down only the part it quotes.
struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string expected;  // in standard output, or in standard error when the exit code is 2
};

// Runs one row and puts the whole command line in the trace, so a failure tells which row broke.
// Both checks are EXPECT, so the rows after a failed one still run.
void expectRun(const Case& c) {
    std::string line;
    for (const auto& arg : c.args) line += " " + arg;
    SCOPED_TRACE("sdtool" + line);
    Outcome run = runSdtool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    // Exit 1 has two shapes: a conversion that failed but still printed its report, and an error
    // that left standard output empty. Only the second is looked up in standard error, like a
    // usage error with exit 2. Text on standard error in a run that gives 0 is not examined.
    const std::string& where = c.exitCode == 2 || (c.exitCode == 1 && run.out.empty()) ? run.err : run.out;
    EXPECT_NE(where.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << where;
}

TEST(SdtoolUsage, ExitCodesAndMessages) {
    // Help that was asked for gives 0 on standard output; the same usage text for a missing
    // command gives 2 on standard error. A value that format cannot hold is a usage error too:
    // 40000 is above the 16-bit limit of 32767, whereas parse wraps such a number and adds a note.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: sdtool"},
        {{"help", "format"}, 0, "Usage: sdtool format"},
        {{"parse", "--help"}, 0, "--batch"},
        {{}, 2, "Usage: sdtool"},
        {{"frobnicate"}, 2, "no command \"frobnicate\""},
        {{"parse", "--frob", "int", "1"}, 2, "unknown option --frob"},
        {{"parse", "int"}, 2, "parse takes TYPE TEXT"},
        {{"parse", "nosuchtype", "1"}, 2, "unknown datatype \"nosuchtype\""},
        {{"parse", "58", "x"}, 2, "{URI}element@attribute"},
        {{"format", "short", "40000"}, 2, "\"40000\" is not a 16-bit integer"},
        {{"format", "date", "foo=1"}, 2, "unknown field foo"},
        {{"format", "date", "2004"}, 2, "NAME=VALUE"},
        {{"format", "int", "{\"value\": }"}, 2, "the JSON value cannot be read"},
        {{"name", kPalette, "0xZZ"}, 2, "is not an id"},
        {{"namespaces", "extra"}, 2, "takes no arguments"},
    };
    for (const Case& c : cases) expectRun(c);
}

TEST(SdtoolConversions, ParseShowsResultFieldsAndFormattedText) {
    // The exit code follows the parse, not the formatting after it: "-12" does not fit a capacity
    // of 2, yet the run gives 0. A failed parse still shows what was filled before the failure, so
    // P1D2Y, with years after days, reports daysPresent: 1. 256 in an unsigned byte becomes 256 -
    // 256 = 0, and "False" reads as true because only the lower-case spelling is false.
    const Case cases[] = {
        {{"parse", "int", "-12"}, 0, "value: -12\n  formatted: \"-12\""},
        {{"parse", "45", "007"}, 0, "value: 7"},
        {{"parse", "int", "12x"}, 1, "SDERR_BADCHAR (15)"},
        {{"parse", "unsignedByte", "256"}, 0, "value: 0\n"},
        {{"parse", "hexBinary", "1F"}, 0, "0x0000001F (31)"},
        {{"parse", "boolean", "False"}, 0, "value: 1 (true)"},
        {{"parse", "dateTime", "2004-04-12T10:00:00-05:00"}, 0, "formatted: \"2004-04-12T10:00:0.00-05:00\""},
        {{"parse", "duration", "-P5D"}, 0, "formatted: \"-P5D\""},
        {{"parse", "duration", "P1D2Y"}, 1, "daysPresent: 1"},
        {{"parse", "string", "h\xC3\xA9llo \xF0\x9F\x98\x80"}, 0, "formatted: \"h\xC3\xA9llo \xF0\x9F\x98\x80\""},
        {{"parse", "decimal", "1.5"}, 1, "SDERR_NOTIMPLEMENTED (50)"},
        {{"parse", "5", "abc"}, 0, "nothing was converted"},
        {{"parse", "--capacity", "2", "int", "-12"}, 0, "formatted: SDERR_BUFFERTOOSMALL"},
    };
    for (const Case& c : cases) expectRun(c);
}

TEST(SdtoolConversions, FormatFromFieldsJsonAndSingleValues) {
    // Capacity counts the terminator: "-2147483648" has 11 characters and fails with a capacity of
    // 11. Naming a duration field also marks it present, so minutes=5 gives PT5M, while an
    // explicit minutesPresent=0 wins and leaves "P". The IDREF number is written lowest hex digit
    // first, so 0x1A2 becomes 2A1 after "ID". For a string, "a=b" is the value itself and not a
    // field assignment.
    const Case cases[] = {
        {{"format", "int", "-2147483648"}, 0, "formatted: \"-2147483648\" (length 11)"},
        {{"format", "--capacity", "11", "int", "-2147483648"}, 1, "length: 11 (capacity 11)"},
        {{"format", "boolean", "true"}, 0, "\"true\""},
        {{"format", "date", "negative=1", "year=44", "month=3", "day=15"}, 0, "\"-0044-03-15\""},
        {{"format", "date", "year=2004", "month=4", "day=12", "tz=+05:30"}, 0, "\"2004-04-12+05:30\""},
        {{"format", "duration", "{\"minutes\": 5}"}, 0, "\"PT5M\""},
        {{"format", "duration", "minutes=5", "minutesPresent=0"}, 0, "\"P\""},
        {{"format", "double", "NaN"}, 0, "\"NaN\""},
        {{"format", "IDREF", "kind=1", "number=0x1A2"}, 0, "\"ID2A1\""},
        {{"format", "ID", "owner=null"}, 0, "\"ID0\""},
        {{"format", "IDREF", "text=abc"}, 0, "\"abc\""},
        {{"format", "string", "a=b"}, 0, "\"a=b\""},
        {{"format", "decimal", "value=1"}, 1, "SDERR_NOTIMPLEMENTED"},
    };
    for (const Case& c : cases) expectRun(c);
}

// The "value" object that `parse --json` prints (a flat object).
std::string valueObject(const std::string& line) {
    // The brace in the search text tells the outer object from a field that is also called
    // "value", as in "value":{"value":5}. Without such an object the result is an empty string.
    size_t start = line.find("\"value\":{");
    if (start == std::string::npos) return {};
    // The search text has nine characters; moving on by eight leaves start on the opening brace,
    // which belongs to the result.
    start += 8;
    // Field values hold no '}' but a string may: find the end after the last quote pair.
    size_t end = line.find("},\"formatResult\"", start);
    // end stands on the closing brace, and the + 1 keeps it. A line with
    // "value":{"value":5},"formatResult" gives {"value":5}.
    return line.substr(start, end - start + 1);
}

TEST(SdtoolConversions, ParsedValuesFormatBackFromTheirJson) {
    // Values that a careless trip through JSON would damage: 18446744073709551615 is 2^64 - 1,
    // which a double cannot hold exactly, 1e-300 needs its exponent, and the string has a tab and
    // quotation marks that must be escaped and read back.
    const std::pair<const char*, const char*> cases[] = {
        {"dateTime", "-2004-04-12T10:00:00.25Z"}, {"time", "13:20:00.5+01:00"},
        {"duration", "P1Y2M3DT4H5M6.5S"},         {"double", "1e-300"},
        {"unsignedLong", "4294967295"},           {"nonNegativeInteger", "18446744073709551615"},
        {"string", "tab\there \"quoted\""},       {"{http://example.org/ns/palette}swatch@colour", "#B7410E"},
    };
    for (const auto& [type, text] : cases) {
        SCOPED_TRACE(std::string(type) + " " + text);
        Outcome parsed = runSdtool({"parse", "--json", type, text});
        // ASSERT rather than EXPECT, because the lines below cut pieces out of this output.
        ASSERT_EQ(parsed.exitCode, 0) << parsed.out << parsed.err;
        size_t at = parsed.out.find("\"formatted\":");
        ASSERT_NE(at, std::string::npos);
        // "formatted": is 12 characters long, so at + 12 is the opening quotation mark and the
        // search for the next one starts at at + 13. The piece keeps the key and both marks, so it
        // can match only the same member in the second run's output.
        std::string expected = parsed.out.substr(at, parsed.out.find("\"", at + 13) - at + 1);
        // The object without its newline, in the form in which a script would hand it back as a
        // single argument.
        std::string whole = parsed.out.substr(0, parsed.out.find('\n'));
        // The fields alone, the whole object after TYPE, and the whole object
        // by itself (its "type" names the datatype).
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"format", "--json", type, valueObject(parsed.out)},
              std::vector<std::string>{"format", "--json", type, whole},
              std::vector<std::string>{"format", "--json", whole}}) {
            Outcome formatted = runSdtool(args);
            EXPECT_EQ(formatted.exitCode, 0) << formatted.out << formatted.err;
            // format must give the very text that parse gave, whichever of the three argument
            // forms carried the fields.
            EXPECT_NE(formatted.out.find(expected), std::string::npos) << formatted.out << " lacks " << expected;
        }
    }
    Outcome noValue = runSdtool({"format", "decimal", "{\"type\":\"decimal\",\"result\":\"SDERR_NOTIMPLEMENTED\"}"});
    EXPECT_EQ(noValue.exitCode, 1) << noValue.err;  // nothing to fill: the library's own answer
    // An int does have a field to fill, so an object without "value" is a usage error here, unlike
    // the decimal above.
    Outcome noFields = runSdtool({"format", "int", "{\"type\":\"int\",\"result\":\"SD_OK\"}"});
    EXPECT_EQ(noFields.exitCode, 2);
    EXPECT_NE(noFields.err.find("holds no \"value\" object"), std::string::npos) << noFields.err;
}

TEST(SdtoolConversions, BatchAnswersEveryLineInOrder) {
    // Good and bad lines are mixed on purpose. The second ends in CR LF, and the CR must not reach
    // the text; the last has two tabs, of which only the first separates type from text. P5M
    // without a T means five months, not minutes.
    std::string input =
        "int\t-12\n"
        "duration\tP5M\r\n"
        "no tab here\n"
        "nosuchtype\t1\n"
        "int\t12x\n"
        "string\ta\tb\n";
    Outcome run = runSdtool({"parse", "--batch"}, input);
    EXPECT_EQ(run.exitCode, 1);
    // Compared whole, so a missing, extra or misplaced answer fails the test. "12x" still shows
    // the 12 read before the bad character, and the tab inside a value comes out as \t so that it
    // cannot be taken for a column separator.
    EXPECT_EQ(run.out,
              "SD_OK\t-12\tvalue=-12\n"
              "SD_OK\tP5M\tnegative=0 yearsPresent=0 years=0 monthsPresent=1 months=5 daysPresent=0 days=0 "
              "hoursPresent=0 hours=0 minutesPresent=0 minutes=0 secondsPresent=0 seconds=0\n"
              "error\tline 3: a line must be TYPE<TAB>TEXT\n"
              "error\tline 4: unknown datatype \"nosuchtype\": give an XML Schema type name (dateTime, duration, "
              "unsignedShort, ...), a code 0-63, or an attribute as {URI}element@attribute\n"
              "SDERR_BADCHAR\t12\tvalue=12\n"
              "SD_OK\ta\\tb\ttext=\"a\\tb\"\n");

    // With no bad line the batch gives 0. The option stands after the command here and before it
    // in other tests; both places must work.
    Outcome json = runSdtool({"parse", "--batch", "--json"}, "int\t5\nboolean\tfalse\n");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(
        json.out,
        "{\"type\":\"int\",\"code\":45,\"text\":\"5\",\"result\":\"SD_OK\",\"resultCode\":0,\"value\":{\"value\":5},"
        "\"formatResult\":\"SD_OK\",\"formatResultCode\":0,\"formatted\":\"5\"}\n"
        "{\"type\":\"boolean\",\"code\":23,\"text\":\"false\",\"result\":\"SD_OK\",\"resultCode\":0,\"value\":{"
        "\"value\":0},"
        "\"formatResult\":\"SD_OK\",\"formatResultCode\":0,\"formatted\":\"false\"}\n");
}

TEST(SdtoolSchemas, TheExampleProviderNeedsNoSetUp) {
    const std::string colour = "{" + kPalette + "}swatch@colour";
    // The ids can be checked by hand: the top 6 bits are the datatype code, the low 14 the local
    // number, and the namespace number lies between. 0xE8030013 gives 58, 12 and 19. Name lookups
    // put in the namespace themselves, so 99 is reported as 0x00030063. The colour 0xB7410E is
    // held lowest byte first, hence bytes 0E41B7, and "#FFD700" with its terminator needs a
    // capacity of 8. "colour" exists in the namespace but not on gradient, so that lookup must
    // fail.
    const Case cases[] = {
        {{"namespaces"}, 0, "   12      12  pal            4  provider  http://example.org/ns/palette  (palette.dtd)"},
        {{"namespaces"}, 0, "    2       2  xml            0  built-in  http://www.w3.org/XML/1998/namespace"},
        {{"id", kPalette, "swatch"}, 0, "0x00030002  datatype code 0, an element, namespace 12, local 2"},
        {{"id", kPalette, "swatch", "colour"}, 0, "0xE8030013  datatype code 58, converted by the schema"},
        {{"id", kPalette, "stop", "{http://www.w3.org/XML/1998/namespace}lang"}, 0, "0x7C008001"},
        {{"id", kPalette, "gradient", "colour"},
         1,
         "has no attribute \"colour\" on that element (SDERR_NOTFOUND (25))"},
        {{"id", kPalette, "circle"}, 1, "has no element \"circle\""},
        {{"id", "urn:nowhere", "x"}, 1, "no namespace \"urn:nowhere\""},
        {{"name", kPalette, "0xE8000013"}, 0, "colour  0xE8030013"},
        {{"name", kPalette, "99"}, 1, "has no name for id 0x00030063"},
        {{"parse", colour, "#b7410e"},
         0,
         "u32: 0x00B7410E (12009742)\n  bytes: 0E41B700000000000000000000000000\n  formatted: \"#B7410E\""},
        {{"parse", colour, "B7410E"}, 1, "SDERR_BADCHAR"},
        {{"format", colour, "0xFFD700"}, 0, "\"#FFD700\""},
        {{"format", "--capacity", "7", colour, "0xFFD700"}, 1, "length: 7 (capacity 7)"},
        {{"parse", "{" + kPalette + "}stop@offset", "0.25"}, 0, "value: 0.25"},
    };
    for (const Case& c : cases) expectRun(c);

    Outcome json = runSdtool({"--json", "namespaces"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(
        json.out.find("{\"index\":2,\"number\":2,\"uri\":\"http://www.w3.org/XML/1998/namespace\",\"prefix\":\"xml\","
                      "\"dtd\":\"\",\"elements\":0,\"builtIn\":true}"),
        std::string::npos)
        << json.out;
    // With --json the error object goes to standard output and repeats the exit code, so a script
    // can read the failure from the same stream as a result.
    Outcome error = runSdtool({"--json", "id", "urn:nowhere", "x"});
    EXPECT_EQ(error.exitCode, 1);
    EXPECT_NE(error.out.find("\"result\":\"SDERR_NOTFOUND\",\"code\":25,\"exit\":1"), std::string::npos) << error.out;
}

TEST(SdtoolProviders, DefaultFolderLoadsTheExample) {
    // No folder is given to this run, so the example must be found through the tool's own default.
    Outcome run = runSdtool({"providers"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("provider pattern:  libsd*.so"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find(
            "libsdpalette.so: loaded\n  schema 0: accepted  number 12  http://example.org/ns/palette  prefix pal"),
        std::string::npos)
        << run.out;
}

TEST(SdtoolProviders, SaysWhyEachFileOrRecordWasPassedOver) {
    // One folder with four files, each with a different outcome, shows that a bad file does not
    // keep the others from being tried. BROKEN_PROVIDER_DIR must be a string literal, as it is
    // joined to its neighbours in the list below.
    Outcome run = runWithEnv({"providers"}, {{"TAVSD_INSTALL_DIR", BROKEN_PROVIDER_DIR}});
    // One file or record passed over is enough for exit 1, although another file loaded and had a
    // record accepted.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    for (const char* expected : {
             "install directory: " BROKEN_PROVIDER_DIR "\n",
             "libsdnoinfo.so: passed over: lacks an entry point (",
             "SDGetSchemaInfo",
             "libsdnotalibrary.so: passed over: not a library (",
             "libsdrecord.so: loaded\n  schema 0: accepted  number 40  urn:test:broken-record0\n"
             "  schema 1: passed over, ",
             "libsdfault.so: loaded; an entry point faulted: removed with its records, library released\n",
             "1 of 4 files loaded; 1 schemas accepted, 1 passed over",
         }) {
        // In the totals, libsdfault.so does not count as loaded because it was removed again after
        // its fault, while libsdrecord.so counts although one of its two records was passed over:
        // 1 of 4 files, 1 schema accepted and 1 not.
        EXPECT_NE(run.out.find(expected), std::string::npos) << "expected \"" << expected << "\" in:\n" << run.out;
    }
    // Load order is byte order of the names.
    EXPECT_LT(run.out.find("libsdfault.so"), run.out.find("libsdnoinfo.so"));
    // These two names agree up to "libsdno", so "i" before "t" decides. The loop above has already
    // shown that each name is in the output.
    EXPECT_LT(run.out.find("libsdnoinfo.so"), run.out.find("libsdnotalibrary.so"));
    EXPECT_LT(run.out.find("libsdnotalibrary.so"), run.out.find("libsdrecord.so"));

    // In JSON the rejected record keeps its index and carries the broken rule as a member of its
    // own.
    Outcome json = runWithEnv({"--json", "providers"}, {{"TAVSD_INSTALL_DIR", BROKEN_PROVIDER_DIR}});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("{\"index\":1,\"accepted\":false,\"rule\":"), std::string::npos) << json.out;

    // A folder that does not exist is reported but is no failure: no file was passed over, so the
    // exit code stays 0.
    Outcome missing = runWithEnv({"providers"}, {{"TAVSD_INSTALL_DIR", "/nonexistent/providers/"}});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_NE(
        missing.out.find("/nonexistent/providers/  (does not exist)\nprovider pattern:  libsd*.so\nno file matches"),
        std::string::npos)
        << missing.out;
}

TEST(SdtoolHonesty, LenientResultsCarryANote) {
    // These conversions succeed, so the exit code is 0 and the note alone tells that the result is
    // not what the text says. Wrapping can be worked out: 200 - 256 = -56, and 99999999999 - 23 *
    // 4294967296 = 1215752191. Time zones end at 14:00, so +15:00 gets a note. One row repeats the
    // byte case in JSON, where the note is a member of the object.
    const Case noted[] = {
        {{"parse", "int", ""}, 0, "value: 0\n  formatted: \"0\"\n  note: empty text"},
        {{"parse", "int", "-"}, 0, "note: no digits"},
        {{"parse", "boolean", ""}, 0, "value: 1 (true)\n  formatted: \"true\"\n  note: empty text, read as true"},
        {{"parse", "boolean", "0"}, 0, "note: \"0\" is false in XML Schema"},
        {{"parse", "boolean", "yes"}, 0, "note: not a valid xs:boolean form"},
        {{"parse", "byte", "200"}, 0, "value: -56\n  formatted: \"-56\"\n  note: wrapped at 8 bits"},
        {{"parse", "short", "-32769"}, 0, "note: wrapped at 16 bits"},
        {{"parse", "int", "99999999999"},
         0,
         "value: 1215752191\n  formatted: \"1215752191\"\n  note: wrapped at 32 bits"},
        {{"parse", "unsignedByte", "256"}, 0, "note: wrapped at 8 bits"},
        {{"parse", "nonNegativeInteger", "18446744073709551616"}, 0, "note: wrapped at 64 bits"},
        {{"parse", "hexBinary", "ABC"}, 0, "note: an odd number of digits"},
        {{"parse", "hexBinary", "0102030405"}, 0, "note: more than 8 digits"},
        {{"parse", "double", "1.5abc"}, 0, "note: not a valid xs:double form"},
        {{"parse", "float", " 1"}, 0, "note: not a valid xs:float form"},
        {{"parse", "dateTime", "2004-04-12T10:00:0.00"}, 0, "note: not a valid xs:dateTime form"},
        {{"parse", "dateTime", "2004-13-12T10:00:00"}, 0, "note: not a valid xs:dateTime form"},
        {{"parse", "date", "2004-04-12+15:00"}, 0, "note: not a valid xs:date form"},
        {{"parse", "time", ""}, 0, "note: empty text"},
        {{"parse", "time", "25:00:00"}, 0, "note: not a valid xs:time form"},
        {{"parse", "duration", "P"}, 0, "note: not a valid xs:duration form"},
        {{"parse", "duration", "P1DT"}, 0, "note: not a valid xs:duration form"},
        {{"--json", "parse", "byte", "200"}, 0, "\"formatted\":\"-56\",\"note\":\"wrapped at 8 bits\"}"},
    };
    for (const Case& c : noted) expectRun(c);

    // Texts that XML Schema reads the same way get none.
    const std::vector<std::pair<std::string, std::string>> plain = {
        {"int", "-2147483648"},
        {"byte", "-128"},
        {"unsignedByte", "255"},
        {"nonNegativeInteger", "18446744073709551615"},
        {"boolean", "1"},
        {"boolean", "false"},
        {"hexBinary", "0A1F"},
        {"double", "-1.5E-3"},
        {"float", "INF"},
        {"double", ".5"},
        {"dateTime", "2004-04-12T10:00:00-05:00"},
        {"dateTime", "-0044-03-15T24:00:00Z"},
        {"date", "12004-04-12Z"},
        {"time", "13:20:00.5+14:00"},
        {"duration", "-P1Y2M3DT4H5M6.5S"},
        {"duration", "PT0S"},
        {"string", ""},
    };
    // Several of these texts sit right on a limit, such as -128, 255, 2^64 - 1, +14:00 and
    // 24:00:00, so a note that starts one step too early shows up here.
    for (const auto& [type, text] : plain) {
        SCOPED_TRACE(type + " " + text);
        Outcome run = runSdtool({"parse", type, text});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The search is for the note on the input only. 10:00:00 is formatted as 10:00:0.00, which
        // brings a "note on the formatted text", and a search for "note" alone would trip over it.
        EXPECT_EQ(run.out.find("\n  note: "), std::string::npos) << run.out;
    }
    // A failed conversion says enough by its code.
    EXPECT_EQ(runSdtool({"parse", "int", "+5"}).out.find("note:"), std::string::npos);

    // The temporal formatters write seconds below 10 with one digit: that
    // text is no xs: form either, and gets its own note.
    const Case formatted[] = {
        {{"parse", "dateTime", "2004-04-12T10:00:00Z"},
         0,
         "formatted: \"2004-04-12T10:00:0.00Z\"\n  note on the formatted text: not a valid xs:dateTime form"},
        {{"--json", "parse", "time", "09:05:05.5"},
         0,
         "\"formatted\":\"09:05:5.50\",\"formattedNote\":\"not a valid xs:time form\"}"},
        {{"format", "time", "hours=9", "minutes=5", "seconds=5.5"},
         0,
         "\"09:05:5.50\" (length 10)\n  note: not a valid xs:time form"},
        {{"--json", "format", "duration", "days=3"}, 0, "\"formatted\":\"P3D\"}"},
    };
    // Here the input is good and the output is not, so JSON uses formattedNote in place of note.
    // For format there is only one text to speak of, so its note has the plain form. P3D holds no
    // seconds and gets none.
    for (const Case& c : formatted) expectRun(c);
    // Seconds of 10 or more keep two digits, so neither kind of note may appear and the bare word
    // can be searched for.
    Outcome clean = runSdtool({"parse", "time", "09:05:15.5"});
    EXPECT_EQ(clean.out.find("note"), std::string::npos) << clean.out;
    Outcome batch = runSdtool({"parse", "--batch"}, "time\t09:05:05.5\nbyte\t200\ntime\t24:00:00\n");
    // In a batch the note is a further column after the fields, and its wording tells which text
    // it is about. 24:00:00 is a valid time, but its formatted text 24:00:0.00 is not.
    EXPECT_EQ(batch.out,
              "SD_OK\t09:05:5.50\thours=9 minutes=5 seconds=5.5 tzPresent=0 tzUtc=0 tzNegative=0 tzHours=0 tzMinutes=0"
              "\tnote on the formatted text: not a valid xs:time form\n"
              "SD_OK\t-56\tvalue=-56\tnote: wrapped at 8 bits\n"
              "SD_OK\t24:00:0.00\thours=24 minutes=0 seconds=0 tzPresent=0 tzUtc=0 tzNegative=0 tzHours=0 tzMinutes=0"
              "\tnote on the formatted text: not a valid xs:time form\n");
}

TEST(SdtoolHonesty, FormatWithoutAValueIsAUsageError) {
    // decimal has no field that could be filled, so leaving out the value is no usage error there:
    // the call is made and its own failure gives 1.
    const Case cases[] = {
        {{"format", "int"}, 2, "format int needs a value"},
        {{"format", "date"}, 2, "format date needs its fields as NAME=VALUE (negative, year"},
        {{"format", "int"}, 2, "Try 'sdtool help format'."},
        {{"format", "decimal"}, 1, "SDERR_NOTIMPLEMENTED"},
    };
    for (const Case& c : cases) expectRun(c);
}

TEST(SdtoolHonesty, TextThatIsNotUtf8IsRefusedWithItsOffset) {
    // Arguments are counted from 1 after the program name, and the offset is that of the first
    // byte of the bad sequence: in "ab\xC3(" the lead byte at 2 is named, not the bracket that
    // fails to continue it. A sequence cut off by the end of the text is reported the same way.
    // The exit code is 1, not the 2 of a usage error.
    const Case arguments[] = {
        {{"parse", "string", "\xFF"}, 1, "sdtool: argument 3: byte 0xFF at offset 0 is not valid UTF-8"},
        {{"parse", "string", "ab\xC3("}, 1, "argument 3: byte 0xC3 at offset 2 is not valid UTF-8"},
        {{"parse", "string", "\xC0\xAF"}, 1, "byte 0xC0 at offset 0"},          // overlong '/'
        {{"parse", "string", "x\xED\xA0\x80"}, 1, "byte 0xED at offset 1"},     // a surrogate
        {{"parse", "string", "\xF4\x90\x80\x80"}, 1, "byte 0xF4 at offset 0"},  // above U+10FFFF
        {{"id", "urn:\xFE", "x"}, 1, "argument 2: byte 0xFE at offset 4"},
        {{"format", "string", "ok\xE2\x82"}, 1, "argument 3: byte 0xE2 at offset 2"},
    };
    for (const Case& c : arguments) expectRun(c);
    // The leading --json counts as an argument too, so the same text is now argument 4.
    Outcome json = runSdtool({"--json", "parse", "string", "\xFF"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.out,
              "{\"error\":{\"message\":\"argument 4: byte 0xFF at offset 0 is not valid UTF-8\",\"exit\":1}}\n");

    // The zero byte is added as a separate string because one inside the literal would end it
    // there, and the rest of the line would be lost.
    const std::string lines = "string\tfine \xE2\x82\xAC\nstring\tcaf\xE9\nint\t1" + std::string(1, '\0') + "\n";
    Outcome batch = runSdtool({"parse", "--batch"}, lines);
    EXPECT_EQ(batch.exitCode, 1);
    // Offsets count from the start of the line, type and tab included: "string", the tab and "caf"
    // take 10 bytes, so 0xE9 is at offset 10. The lines around a bad one are still answered.
    EXPECT_EQ(batch.out,
              "SD_OK\tfine \xE2\x82\xAC\ttext=\"fine \xE2\x82\xAC\"\n"
              "error\tline 2: byte 0xE9 at offset 10 is not valid UTF-8\n"
              "error\tline 3: byte 0x00 at offset 5 is a zero byte, which would end the text\n");
}

TEST(SdtoolBatch, ReadsAFileDashOrRedirectedInputAlike) {
    sdtool_test::TempFolder folder;
    const std::string lines = "int\t-12\nbyte\t200\r\nduration\tP5M";  // a CRLF line, no final newline
    std::string file = folder.write("lines.tsv", lines);
    // The file, a dash and plain redirection must give byte for byte the same answers, the last
    // line without a newline included.
    Outcome fromFile = runSdtool({"parse", "--batch", file});
    Outcome fromDash = runSdtool({"parse", "--batch", "-"}, lines);
    Outcome redirected = runSdtool({"parse", "--batch"}, lines);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out,
              "SD_OK\t-12\tvalue=-12\n"
              "SD_OK\t-56\tvalue=-56\tnote: wrapped at 8 bits\n"
              "SD_OK\tP5M\tnegative=0 yearsPresent=0 years=0 monthsPresent=1 months=5 daysPresent=0 days=0 "
              "hoursPresent=0 hours=0 minutesPresent=0 minutes=0 secondsPresent=0 seconds=0\n");
    EXPECT_EQ(fromDash.out, fromFile.out);
    EXPECT_EQ(redirected.out, fromFile.out);

    // A line longer than the reading block is read whole.
    std::string longText(200000, 'x');
    // The short line after the long one shows that reading goes on at the right byte.
    Outcome longLine = runSdtool({"parse", "--batch"}, "string\t" + longText + "\nint\t7\n");
    EXPECT_EQ(longLine.out, "SD_OK\t" + longText + "\ttext=\"" + longText + "\"\nSD_OK\t7\tvalue=7\n");

    // A file that cannot be opened counts as a usage error with exit 2, unlike a bad line inside a
    // file, which gives 1.
    const Case errors[] = {
        {{"parse", "--batch", folder.path() + "/missing.tsv"},
         2,
         "cannot read \"" + folder.path() + "/missing.tsv\": No such file"},
        {{"parse", "--batch", file, "extra"}, 2, "from one FILE"},
        {{"format", "--batch", "int"}, 2, "--batch belongs to parse"},
    };
    for (const Case& c : errors) expectRun(c);
}

// A script may drive the batch as a co-process: write a line, read its answer.
TEST(SdtoolBatch, AnswersEachLineBeforeTheNextArrives) {
    // In each pair, index 0 is the end to read from and index 1 the end to write to.
    int toTool[2], fromTool[2];
    ASSERT_EQ(pipe(toTool), 0);
    ASSERT_EQ(pipe(fromTool), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toTool[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromTool[1], 1);
    // Runs in the child after the two dup2 actions, which have already put copies on 0 and 1. If
    // the child kept its copy of toTool[1], its own standard input would never reach an end and it
    // would not exit.
    for (int fd : {toTool[0], toTool[1], fromTool[0], fromTool[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    // posix_spawn takes pointers to char that are not const, so the arguments live in strings that
    // outlast the call.
    std::string path = SDTOOL_PATH, command = "parse", batch = "--batch";
    char* argv[] = {path.data(), command.data(), batch.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, SDTOOL_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. With fromTool[1] still open here, a tool that died
    // would look like a silent one, and each read would wait out the time limit instead of seeing
    // the end of the pipe.
    close(toTool[0]);
    close(fromTool[1]);

    // Sends one line and collects the reply up to its newline. Failures come back as text, so the
    // comparison in the caller shows how far the answer got.
    auto answer = [&](const std::string& line) {
        if (write(toTool[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return std::string("(write failed)");
        std::string got;
        char c = 0;
        // A guard against a tool that keeps the answer back, not a measure of speed.
        pollfd ready{fromTool[0], POLLIN, 0};
        while (got.empty() || got.back() != '\n') {
            // One byte at a time, so nothing after the newline is taken. A wait of 20 seconds
            // without data ends the loop, and so does a closed pipe, where poll reports ready but
            // read returns 0.
            if (poll(&ready, 1, 20000) != 1 || read(fromTool[0], &c, 1) != 1) return got + "(no answer)";
            got += c;
        }
        return got;
    };
    // The second line is written only after this answer has arrived; a tool that waited for more
    // input, or held its output in a buffer, would fail here.
    EXPECT_EQ(answer("int\t5\n"), "SD_OK\t5\tvalue=5\n");
    EXPECT_EQ(answer("byte\t200\n"), "SD_OK\t-56\tvalue=-56\tnote: wrapped at 8 bits\n");
    // Ends the tool's input. This has to come before waitpid, or both processes would wait for
    // each other.
    close(toTool[1]);
    close(fromTool[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A wrapped value with a note is not a failed line, so the batch gives 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SdtoolBatch, ErrorsHaveTheShapeOfTopLevelOnes) {
    Outcome top = runSdtool({"--json", "parse", "nosuchtype", "1"});
    Outcome lookup = runSdtool({"--json", "id", "urn:nowhere", "x"});
    Outcome batch = runSdtool({"--json", "parse", "--batch"}, "int\t1\nnosuchtype\t1\n{urn:nowhere}x@y\t1\nno tab\n");
    // Shared by both comparisons, so the message in a batch cannot drift from the one for a single
    // command.
    const std::string unknown =
        "\"message\":\"unknown datatype \\\"nosuchtype\\\": give an XML Schema type name (dateTime, duration, "
        "unsignedShort, ...), a code 0-63, or an attribute as {URI}element@attribute\"";
    EXPECT_EQ(top.out, "{\"error\":{" + unknown + ",\"exit\":2}}\n");
    EXPECT_EQ(lookup.out.substr(0, 10), "{\"error\":{");
    std::vector<std::string> lines;
    // Takes the pieces that end in a newline; anything after the last newline would not be counted
    // as a line.
    for (size_t start = 0, end; (end = batch.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(batch.out.substr(start, end - start));
    // ASSERT, since the checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u) << batch.out;
    // Within a batch a bad line fails the batch (exit 1); it stops nothing.
    EXPECT_EQ(lines[1], "{\"error\":{" + unknown + ",\"line\":2,\"exit\":1}}");
    // A failed lookup also carries the library's result and code; a line that fails before any
    // lookup has only message, line and exit.
    EXPECT_EQ(lines[2],
              "{\"error\":{\"message\":\"no namespace \\\"urn:nowhere\\\": no provider registers it and it is "
              "not built in (see 'sdtool namespaces' and 'sdtool providers')\",\"line\":3,"
              "\"result\":\"SDERR_NOTFOUND\",\"code\":25,\"exit\":1}}");
    EXPECT_EQ(lines[3], "{\"error\":{\"message\":\"a line must be TYPE<TAB>TEXT\",\"line\":4,\"exit\":1}}");
    // The same error as text: the top-level message after the line number.
    Outcome text = runSdtool({"parse", "--batch"}, "{urn:nowhere}x@y\t1\n");
    EXPECT_EQ(text.out,
              "error\tline 1: no namespace \"urn:nowhere\": no provider registers it and it is not built in "
              "(see 'sdtool namespaces' and 'sdtool providers') (SDERR_NOTFOUND (25))\n");
}

TEST(SdtoolOutput, AFailedWriteIsAnError) {
    sdtool_test::RunOptions full;
    // This device can be opened, but every write to it fails for lack of space, so the tool gets
    // as far as producing output.
    full.stdoutPath = "/dev/full";
    full.input = "int\t1\n";
    // The ways to produce output are tried in turn: a single conversion, a batch, JSON, help and a
    // document check. The input set above is there for the batch.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"parse", "int", "5"}, std::vector<std::string>{"parse", "--batch"},
          std::vector<std::string>{"--json", "namespaces"}, std::vector<std::string>{"help"},
          std::vector<std::string>{"check", EXAMPLE_DOCUMENT}}) {
        SCOPED_TRACE(args[0]);
        Outcome run = runSdtool(args, full);
        // The conversion itself succeeds in these runs; if they gave 0, a script writing to a full
        // disk would take a cut-off result for a complete one.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("sdtool: standard output cannot be written: No space left on device"), std::string::npos)
            << run.err;
    }
}

TEST(SdtoolUsage, EveryCommandHasHelpAndUsageErrorsPointAtIt) {
    // The hint names the command when it is known and falls back to the general help when it is
    // not, as for frobnicate. An option that exists but belongs to another command gets a message
    // of its own, not "unknown option".
    const Case cases[] = {
        {{"help", "help"}, 0, "Usage: sdtool help [COMMAND]"},
        {{"help", "check"}, 0, "Usage: sdtool check [--values] [--json] [--strict] [--schema PATH]... FILE.xml..."},
        {{"help", "providers"}, 0, "one that does not exist, also\ngives 0"},
        {{"check", "--help"}, 0, "--values prints each converted value back"},
        {{"help", "nosuch"}, 2, "Try 'sdtool help'."},
        {{"parse", "int"}, 2, "parse takes TYPE TEXT... (or --batch)\nTry 'sdtool help parse'."},
        {{"check"}, 2, "Try 'sdtool help check'."},
        {{"frobnicate"}, 2, "no command \"frobnicate\"\nTry 'sdtool help'."},
        {{"parse", "--values", "int", "1"}, 2, "--values belongs to check"},
    };
    for (const Case& c : cases) expectRun(c);
}

TEST(SdtoolProviders, AnEmptyFolderPassesNothingOver) {
    sdtool_test::TempFolder empty;
    Outcome run = runWithEnv({"providers"}, {{"TAVSD_INSTALL_DIR", empty.path() + "/"}});
    // Having nothing to load is not a failure; exit 1 is kept for a file or record passed over, or
    // a refused pattern.
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("no file matches the pattern\n0 of 0 files loaded"), std::string::npos) << run.out;
}

TEST(SdtoolProviders, NamesTheRuleABadPatternOrAGreedyModuleBroke) {
    // The library opens without trouble, but its count alone is enough to reject it: none of its
    // records is listed, and the totals say 0 of 1.
    Outcome greedy = runWithEnv({"providers"}, {{"TAVSD_INSTALL_DIR", GREEDY_PROVIDER_DIR}});
    EXPECT_EQ(greedy.exitCode, 1) << greedy.out << greedy.err;
    EXPECT_NE(greedy.out.find("libsdgreedy.so: loaded; SDGetSchemaCount claims more than SD_MAX_MODULE_SCHEMAS (4094) "
                              "schemas: passed over, library released\n0 of 1 files loaded"),
              std::string::npos)
        << greedy.out;

    // Both patterns hold a slash, one leading out of the folder and one into a subfolder. The
    // folder does hold files named libsd*.so, so "0 of 0" shows that a refused pattern stops the
    // search before any file is considered.
    for (const char* pattern : {"../libsd*.so", "sub/libsd*.so"}) {
        Outcome refused = runWithEnv({"providers"},
                                     {{"TAVSD_INSTALL_DIR", BROKEN_PROVIDER_DIR}, {"TAVSD_PROVIDER_PATTERN", pattern}});
        EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
        EXPECT_NE(refused.out.find(std::string("provider pattern:  ") + pattern +
                                   "\nthe provider pattern is refused, no provider is loaded: it holds"),
                  std::string::npos)
            << refused.out;
        EXPECT_NE(refused.out.find("0 of 0 files loaded"), std::string::npos) << refused.out;
    }
    // JSON gives the reason under a key of its own, so a script can tell a refused pattern from a
    // folder without matches.
    Outcome json = runWithEnv({"--json", "providers"},
                              {{"TAVSD_INSTALL_DIR", BROKEN_PROVIDER_DIR}, {"TAVSD_PROVIDER_PATTERN", "a/b"}});
    EXPECT_NE(json.out.find("\"patternRefused\":\"it holds '/'"), std::string::npos) << json.out;
}

// A provider that faults inside the dynamic loader would end any process
// that loads it; the tool tries it in a child process first and names it.
TEST(SdtoolProviders, NamesAProviderThatFaultsInsideTheLoader) {
    // The tool must survive this folder and still print its report.
    Outcome run = runWithEnv({"providers"}, {{"TAVSD_INSTALL_DIR", LOADER_FAULT_PROVIDER_DIR}});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // The expected text stops before the signal, so the test holds whichever signal ends the child
    // process.
    EXPECT_NE(run.out.find("libsdconstructor.so: passed over: would end the process while the loader runs it "
                           "(its constructors or destructors end the process with signal "),
              std::string::npos)
        << run.out;
    // The file still counts in the total, unlike the files under a refused pattern.
    EXPECT_NE(run.out.find("0 of 1 files loaded"), std::string::npos) << run.out;
}

}  // namespace
