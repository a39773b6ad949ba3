// sdtool as a person or a script runs it: the built binary, with arguments,
// standard input and environment, judged by its output and exit code.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Runs sdtool with `args`; `env` entries override the environment (an empty
// value removes the variable).
Outcome runSdtool(const std::vector<std::string>& args, const std::string& input = "",
              const std::map<std::string, std::string>& env = {}) {
    char folder[] = "/tmp/sdtool-test-XXXXXX";
    if (mkdtemp(folder) == nullptr) return {};
    std::string in = std::string(folder) + "/in", out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    std::ofstream(in, std::ios::binary) << input;

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name != "TAVSD_INSTALL_DIR" && name != "TAVSD_PROVIDER_PATTERN" && !env.count(name)) environment.push_back(entry);
    }
    for (const auto& [name, value] : env) {
        if (!value.empty()) environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings{SDTOOL_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, SDTOOL_PATH, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(out);
    run.err = readFile(err);
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(folder);
    return run;
}

const std::string kPalette = "http://example.org/ns/palette";

struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string expected;  // in standard output, or in standard error when the exit code is 2
};

void expectRun(const Case& c) {
    std::string line;
    for (const auto& arg : c.args) line += " " + arg;
    SCOPED_TRACE("sdtool" + line);
    Outcome run = runSdtool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    const std::string& where = c.exitCode == 2 || (c.exitCode == 1 && run.out.empty()) ? run.err : run.out;
    EXPECT_NE(where.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in:\n" << where;
}

TEST(SdtoolUsage, ExitCodesAndMessages) {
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
    size_t start = line.find("\"value\":{");
    if (start == std::string::npos) return {};
    start += 8;
    return line.substr(start, line.find('}', start) - start + 1);
}

TEST(SdtoolConversions, ParsedValuesFormatBackFromTheirJson) {
    const std::pair<const char*, const char*> cases[] = {
        {"dateTime", "-2004-04-12T10:00:00.25Z"},
        {"time", "13:20:00.5+01:00"},
        {"duration", "P1Y2M3DT4H5M6.5S"},
        {"double", "1e-300"},
        {"unsignedLong", "4294967295"},
        {"nonNegativeInteger", "18446744073709551615"},
    };
    for (const auto& [type, text] : cases) {
        SCOPED_TRACE(std::string(type) + " " + text);
        Outcome parsed = runSdtool({"parse", "--json", type, text});
        ASSERT_EQ(parsed.exitCode, 0) << parsed.out << parsed.err;
        std::string value = valueObject(parsed.out);
        ASSERT_FALSE(value.empty()) << parsed.out;
        Outcome formatted = runSdtool({"format", "--json", type, value});
        EXPECT_EQ(formatted.exitCode, 0) << formatted.out << formatted.err;
        size_t at = parsed.out.find("\"formatted\":");
        ASSERT_NE(at, std::string::npos);
        std::string expected = parsed.out.substr(at, parsed.out.find('"', at + 13) - at + 1);
        EXPECT_NE(formatted.out.find(expected), std::string::npos) << formatted.out << " lacks " << expected;
    }
}

TEST(SdtoolConversions, BatchAnswersEveryLineInOrder) {
    std::string input =
        "int\t-12\n"
        "duration\tP5M\r\n"
        "no tab here\n"
        "nosuchtype\t1\n"
        "int\t12x\n"
        "string\ta\tb\n";
    Outcome run = runSdtool({"parse", "--batch"}, input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "SD_OK\t-12\tvalue=-12\n"
              "SD_OK\tP5M\tnegative=0 yearsPresent=0 years=0 monthsPresent=1 months=5 daysPresent=0 days=0 "
              "hoursPresent=0 hours=0 minutesPresent=0 minutes=0 secondsPresent=0 seconds=0\n"
              "error\ta line must be TYPE<TAB>TEXT\n"
              "error\tunknown datatype \"nosuchtype\": give an XML Schema type name (dateTime, duration, "
              "unsignedShort, ...), a code 0-63, or an attribute as {URI}element@attribute\n"
              "SDERR_BADCHAR\t12\tvalue=12\n"
              "SD_OK\ta\\tb\ttext=\"a\\tb\"\n");

    Outcome json = runSdtool({"parse", "--batch", "--json"}, "int\t5\nboolean\tfalse\n");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out,
              "{\"type\":\"int\",\"code\":45,\"text\":\"5\",\"result\":\"SD_OK\",\"resultCode\":0,\"value\":{\"value\":5},"
              "\"formatResult\":\"SD_OK\",\"formatResultCode\":0,\"formatted\":\"5\"}\n"
              "{\"type\":\"boolean\",\"code\":23,\"text\":\"false\",\"result\":\"SD_OK\",\"resultCode\":0,\"value\":{\"value\":0},"
              "\"formatResult\":\"SD_OK\",\"formatResultCode\":0,\"formatted\":\"false\"}\n");
}

TEST(SdtoolSchemas, TheExampleProviderNeedsNoSetUp) {
    const std::string colour = "{" + kPalette + "}swatch@colour";
    const Case cases[] = {
        {{"namespaces"}, 0, "   12      12  pal            4  provider  http://example.org/ns/palette  (palette.dtd)"},
        {{"namespaces"}, 0, "    2       2  xml            0  built-in  http://www.w3.org/XML/1998/namespace"},
        {{"id", kPalette, "swatch"}, 0, "0x00030002  datatype code 0, an element, namespace 12, local 2"},
        {{"id", kPalette, "swatch", "colour"}, 0, "0xE8030013  datatype code 58, converted by the schema"},
        {{"id", kPalette, "stop", "{http://www.w3.org/XML/1998/namespace}lang"}, 0, "0x7C008001"},
        {{"id", kPalette, "gradient", "colour"}, 1, "has no attribute \"colour\" on that element (SDERR_NOTFOUND (25))"},
        {{"id", kPalette, "circle"}, 1, "has no element \"circle\""},
        {{"id", "urn:nowhere", "x"}, 1, "no namespace \"urn:nowhere\""},
        {{"name", kPalette, "0xE8000013"}, 0, "colour  0xE8030013"},
        {{"name", kPalette, "99"}, 1, "has no name for id 0x00030063"},
        {{"parse", colour, "#b7410e"}, 0, "u32: 0x00B7410E (12009742)\n  bytes: 0E41B700000000000000000000000000\n  formatted: \"#B7410E\""},
        {{"parse", colour, "B7410E"}, 1, "SDERR_BADCHAR"},
        {{"format", colour, "0xFFD700"}, 0, "\"#FFD700\""},
        {{"format", "--capacity", "7", colour, "0xFFD700"}, 1, "length: 7 (capacity 7)"},
        {{"parse", "{" + kPalette + "}stop@offset", "0.25"}, 0, "value: 0.25"},
    };
    for (const Case& c : cases) expectRun(c);

    Outcome json = runSdtool({"--json", "namespaces"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("{\"index\":2,\"number\":2,\"uri\":\"http://www.w3.org/XML/1998/namespace\",\"prefix\":\"xml\","
                            "\"dtd\":\"\",\"elements\":0,\"builtIn\":true}"),
              std::string::npos)
        << json.out;
    Outcome error = runSdtool({"--json", "id", "urn:nowhere", "x"});
    EXPECT_EQ(error.exitCode, 1);
    EXPECT_NE(error.out.find("\"result\":\"SDERR_NOTFOUND\",\"code\":25,\"exit\":1"), std::string::npos) << error.out;
}

TEST(SdtoolProviders, DefaultFolderLoadsTheExample) {
    Outcome run = runSdtool({"providers"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("provider pattern:  libsd*.so"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("libsdpalette.so: loaded\n  schema 0: accepted  number 12  http://example.org/ns/palette  prefix pal"),
              std::string::npos)
        << run.out;
}

TEST(SdtoolProviders, SaysWhyEachFileOrRecordWasPassedOver) {
    Outcome run = runSdtool({"providers"}, "", {{"TAVSD_INSTALL_DIR", BROKEN_PROVIDER_DIR}});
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
        EXPECT_NE(run.out.find(expected), std::string::npos) << "expected \"" << expected << "\" in:\n" << run.out;
    }
    // Load order is byte order of the names.
    EXPECT_LT(run.out.find("libsdfault.so"), run.out.find("libsdnoinfo.so"));
    EXPECT_LT(run.out.find("libsdnoinfo.so"), run.out.find("libsdnotalibrary.so"));
    EXPECT_LT(run.out.find("libsdnotalibrary.so"), run.out.find("libsdrecord.so"));

    Outcome json = runSdtool({"--json", "providers"}, "", {{"TAVSD_INSTALL_DIR", BROKEN_PROVIDER_DIR}});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("{\"index\":1,\"accepted\":false,\"rule\":"), std::string::npos) << json.out;

    Outcome missing = runSdtool({"providers"}, "", {{"TAVSD_INSTALL_DIR", "/nonexistent/providers/"}});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_NE(missing.out.find("/nonexistent/providers/  (does not exist)\nprovider pattern:  libsd*.so\nno file matches"),
              std::string::npos)
        << missing.out;
}

// A provider that faults inside the dynamic loader would end any process
// that loads it; the tool tries it in a child process first and names it.
TEST(SdtoolProviders, NamesAProviderThatFaultsInsideTheLoader) {
    Outcome run = runSdtool({"providers"}, "", {{"TAVSD_INSTALL_DIR", LOADER_FAULT_PROVIDER_DIR}});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("libsdconstructor.so: passed over: would end the process while the loader runs it "
                           "(its constructors or destructors end the process with signal "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("0 of 1 files loaded"), std::string::npos) << run.out;
}

}  // namespace
