// The input that sdtool refuses rather than hold: a start tag, a comment or
// a nesting past its limit in check, a line past its limit in parse --batch.
// Each limit is lowered here, so that the inputs stay small.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

namespace {

using sdtool_test::Outcome;
using sdtool_test::runSdtool;
using sdtool_test::TempFolder;

const std::string kPalette = "http://example.org/ns/palette";

// A start tag takes three bytes and all of them stand on one line, so the one at level n begins at
// column 3(n - 1) + 1: level 6 at column 16, level 10001 at column 30001. The expected positions
// below follow from this.
std::string nested(size_t depth) {
    std::string document;
    for (size_t i = 0; i < depth; ++i) document += "<e>";
    for (size_t i = 0; i < depth; ++i) document += "</e>";
    return document;
}

TEST(SdtoolLimits, CheckRefusesMarkupAndNestingPastTheLimit) {
    TempFolder folder;
    const std::string longValue(200, 'x');
    // A refusal names the place where the markup begins, not where the limit was passed. The tag
    // that fits has 6 + 200 + 3 = 209 bytes against a limit of 210, and nesting exactly as deep as
    // the limit is accepted.
    struct Case {
        std::string name;
        std::string document;
        std::vector<std::string> options;
        std::string refusal;  // empty: read to the end
    } cases[] = {
        {"tag.xml",
         "<a>\n  <b c=\"" + longValue + "\"/></a>",
         {"--max-tag-bytes", "100"},
         ":2:3: start tag longer than 100 bytes (--max-tag-bytes raises the limit)"},
        {"tag-fits.xml", "<a>\n  <b c=\"" + longValue + "\"/></a>", {"--max-tag-bytes=210"}, ""},
        {"comment.xml",
         "<a><!--" + longValue + "--></a>",
         {"--max-tag-bytes", "100"},
         ":1:4: comment longer than 100 bytes (--max-tag-bytes raises the limit)"},
        {"instruction.xml",
         "<a><?pi " + longValue + "?></a>",
         {"--max-tag-bytes", "100"},
         ":1:4: processing instruction longer than 100 bytes (--max-tag-bytes raises the limit)"},
        {"deep.xml",
         nested(6),
         {"--max-depth", "5"},
         ":1:16: elements nested deeper than 5 levels (--max-depth raises the limit)"},
        {"deep-fits.xml", nested(5), {"--max-depth", "5"}, ""},
        // The default depth is 10000.
        {"deeper.xml", nested(10001), {}, ":1:30001: elements nested deeper than 10000 levels"},
        {"deeper-fits.xml", nested(10000), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write(c.name, c.document);
        std::vector<std::string> args = {"check"};
        // Some cases write an option and its number as two arguments and one joins them with an
        // equals sign, so both spellings are covered.
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);
        Outcome run = runSdtool(args);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("sdtool: " + file + c.refusal), std::string::npos) << run.err;
        // The summary is still printed after a refusal and says that the document was not
        // finished.
        EXPECT_NE(run.out.find("(1 not read to the end)"), std::string::npos) << run.out;
    }

    // Reads the file that the loop above wrote under this name, so that case must stay in the
    // table and run first.
    Outcome json = runSdtool({"--json", "check", "--max-depth", "5", folder.path() + "/deep.xml"});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_NE(json.out.find("{\"error\":{\"message\":\"elements nested deeper than 5 levels (--max-depth raises the "
                            "limit)\",\"file\":\"" +
                            folder.path() + "/deep.xml\",\"line\":1,\"column\":16,\"exit\":2}}"),
              std::string::npos)
        << json.out;
}

// A huge attribute is refused once the parser holds the limit's worth of
// it, not after the whole value was read in.
TEST(SdtoolLimits, AHugeStartTagIsRefusedBeforeItIsHeld) {
    TempFolder folder;
    const std::string small = folder.write("small.xml", "<pal:swatch xmlns:pal=\"" + kPalette + "\" name=\"a\"/>");
    // The value has 41943040 bytes, 40 times the default limit for a start tag, which applies here
    // because no option is given.
    const std::string huge = folder.write(
        "huge.xml", "<pal:swatch xmlns:pal=\"" + kPalette + "\" name=\"" + std::string(40 << 20, 'x') + "\"/>");
    // This run measures the process with a tiny document, so the bound below covers only what the
    // huge tag adds.
    Outcome base = runSdtool({"check", small});
    Outcome run = runSdtool({"check", huge});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(huge + ":1:1: start tag longer than 1048576 bytes"), std::string::npos) << run.err;
    // Reading the 40 MB value whole would take some 240 MB.
    EXPECT_LT(run.maxRssKiB - base.maxRssKiB, 8 * 1024) << base.maxRssKiB << " KiB, then " << run.maxRssKiB;
}

TEST(SdtoolLimits, BatchRefusesALinePastTheLimitAfterAnsweringTheOnesBefore) {
    // The limit of 6 bytes is just the length of "int", a tab and "12". One more digit makes 7 and
    // is refused, while the line ending is not counted, whether '\n' or '\r\n'. A last line
    // without an ending is treated like the others.
    struct Case {
        std::string input;
        std::string out;
        std::string refusal;  // empty: exit 0
    } cases[] = {
        {"int\t12\nint\t123\nint\t4\n", "SD_OK\t12\tvalue=12\n", "<stdin>:2: a line longer than 6 bytes"},
        {"int\t12\r\nint\t34", "SD_OK\t12\tvalue=12\nSD_OK\t34\tvalue=34\n", ""},  // exactly 6, '\r' aside
        {"int\t12\nint\t345", "SD_OK\t12\tvalue=12\n", "<stdin>:2: a line longer than 6 bytes"},  // no final '\n'
        {std::string(100000, 'x') + "\n", "", "<stdin>:1: a line longer than 6 bytes (--max-line-bytes raises"},
    };
    for (const Case& c : cases) {
        // One input has 100000 characters, so the trace shows only the start.
        SCOPED_TRACE(c.input.substr(0, 20));
        Outcome run = runSdtool({"parse", "--batch", "--max-line-bytes", "6"}, c.input);
        EXPECT_EQ(run.exitCode, c.refusal.empty() ? 0 : 2) << run.err;
        // Compared as a whole: the lines before the long one are answered, and nothing behind it
        // is, such as the "int 4" of the first case.
        EXPECT_EQ(run.out, c.out);
        if (!c.refusal.empty()) {
            EXPECT_NE(run.err.find("sdtool: " + c.refusal), std::string::npos) << run.err;
        }
    }
    // The default is 1 MiB.
    Outcome run = runSdtool({"parse", "--batch"}, "string\t" + std::string(1 << 20, 'x') + "\n");
    // The type name and the tab come on top of the 1048576 characters, so the line is 7 bytes too
    // long.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("<stdin>:1: a line longer than 1048576 bytes"), std::string::npos) << run.err;
}

TEST(SdtoolLimits, LimitOptionsAreCheckedLikeEveryOption) {
    // The cases cover a number below the range, a word in place of a number, a missing number, and
    // two options given to the wrong command. The upper end in the first message is 2^40.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"check", "--max-depth", "0", "x.xml"}, "--max-depth needs a number from 1 to 1099511627776"},
        {{"check", "--max-tag-bytes=ten", "x.xml"}, "--max-tag-bytes needs a number from 1 to"},
        {{"parse", "--batch", "--max-line-bytes"}, "--max-line-bytes needs a number"},
        {{"parse", "--max-depth", "3", "int", "1"}, "--max-depth belongs to check"},
        {{"check", "--max-line-bytes", "3", "x.xml"}, "--max-line-bytes belongs to parse --batch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        Outcome run = runSdtool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        // An unreadable document also gives status 2, so the message is what shows that the option
        // itself was refused.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
