// Messages as the tools people know print them: the source line with a
// caret under the column, "did you mean" for a mistyped word, and .xml.gz
// documents read as they are.
#include <zlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

namespace {

using sdtool_test::Outcome;
using sdtool_test::RunOptions;
using sdtool_test::runSdtool;
using sdtool_test::TempFolder;

// The prefix bound to this name appears in the expected excerpts, but the name itself does not, so
// its length has no effect on the carets.
const std::string kPalette = "http://example.org/ns/palette";

// Compresses the text into one complete gzip member in a single call, so results can be joined to
// make a file of several members.
std::string gzipped(const std::string& text) {
    z_stream stream{};
    // The window bits of 15 select the largest window, and the 16 added to them makes zlib write a
    // gzip header and trailer in place of its own.
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream, as the bound depends on its settings. With that
    // much room one call with Z_FINISH can take all the input.
    std::string out(deflateBound(&stream, text.size()) + 64, '\0');
    // zlib declares the input pointer without const, but deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused zero bytes, which would otherwise stand between two members that are
    // joined.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(SdtoolMessages, IllFormedInputShowsTheLineWithACaret) {
    TempFolder folder;
    const std::string file = folder.write(
        "mismatched.xml", "<pal:palette xmlns:pal=\"" + kPalette + "\">\n\t<pal:swatch>\n</pal:palette>\n");
    // The excerpt is indented by two spaces. The error is at column 3, so the caret follows two
    // more.
    const std::string excerpt = "  </pal:palette>\n    ^\n";
    RunOptions terminal;
    terminal.stderrIsTerminal = true;
    // On a terminal the excerpt is shown by default, elsewhere only on request. An option
    // overrides either default, and with --json there is none even when it is asked for.
    struct Case {
        std::vector<std::string> args;
        RunOptions options;
        bool shown;
    } cases[] = {
        {{"check", file}, {}, false},  // a pipe: no excerpt unless asked
        {{"check", "--source", file}, {}, true},
        {{"check", file}, terminal, true},
        {{"check", "--no-source", file}, terminal, false},
        {{"--json", "check", "--source", file}, terminal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        Outcome run = runSdtool(c.args, c.options);
        // A terminal ends its lines with CR LF.
        std::erase(run.err, '\r');
        EXPECT_EQ(run.exitCode, 2);
        // With --json the error is reported on standard output as an object, so this line is not
        // expected here.
        if (c.args[0] != "--json") {
            EXPECT_NE(run.err.find(file + ":3:3: mismatched tag\n"), std::string::npos) << run.err;
        }
        // Compares presence with expectation, so a case fails both when the excerpt is missing and
        // when it appears unasked.
        EXPECT_EQ(run.err.find(excerpt) != std::string::npos, c.shown) << run.err;
        EXPECT_EQ(run.out.find("^"), std::string::npos) << run.out;
    }
    // A tab before the column stays a tab under it, so the caret lines up.
    const std::string tabbed = folder.write("tabbed.xml", "<a>\n\t<b></c>\n</a>\n");
    Outcome run = runSdtool({"check", "--source", tabbed});
    // The tab is column 1 and <b></ fills columns 2 to 6, so five spaces follow the copied tab and
    // the caret lands under the c at column 7.
    EXPECT_NE(run.err.find(tabbed + ":2:7: mismatched tag\n  \t<b></c>\n  \t     ^\n"), std::string::npos) << run.err;
}

TEST(SdtoolMessages, AFailedConversionShowsItsAttributeAndALongLineIsCut) {
    TempFolder folder;
    // Long enough on both sides of the failing attribute to force a cut at either end, while the
    // tag of some 200 KB stays below the default limit.
    const std::string padding(100000, 'n');
    const std::string file =
        folder.write("long.xml", "<pal:swatch xmlns:pal=\"" + kPalette + "\" name=\"" + padding +
                                     "\" colour=\"B7410E\" locked=\"true\" " + "opacity=\"" + padding + "\"/>\n");
    Outcome run = runSdtool({"check", "--source", file});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string failure =
        "swatch@colour: \"B7410E\": the text holds a character or form that the datatype does "
        "not allow (SDERR_BADCHAR 15)\n";
    size_t at = run.out.find(failure);
    // The position is used for a substring below, so the test has to stop here if the line was not
    // found.
    ASSERT_NE(at, std::string::npos) << run.out.substr(0, 500);
    // The excerpt: 40 characters either side of the attribute, cut with "...".
    const std::string excerpt = "  ..." + std::string(38, 'n') +
                                "\" colour=\"B7410E\" locked=\"true\" opacity=\"n...\n" + "  " +
                                std::string(3 + 40, ' ') + "^\n";
    // The excerpt must follow its failure directly. The 40 characters before the attribute are 38
    // times n, a quote and a space; the 40 from its first letter on end with the first n of
    // opacity. The caret comes after the indent of 2, the 3 dots and those 40.
    EXPECT_EQ(run.out.substr(at + failure.size(), excerpt.size()), excerpt);
    // Notes and the summary carry none; nor does a run without --source.
    EXPECT_EQ(run.out.find("^"), run.out.rfind("^"));
    Outcome plain = runSdtool({"check", file});
    EXPECT_EQ(plain.out.find("^"), std::string::npos);
}

TEST(SdtoolMessages, GzipDocumentsAreInflated) {
    TempFolder folder;
    const std::string sample = sdtool_test::readFile(EXAMPLE_DOCUMENT);
    const std::string plain = folder.write("sample.xml", sample);
    // The gzip magic bytes decide, not the name.
    for (const std::string name : {"sample.xml.gz", "sample-in-disguise.xml"}) {
        SCOPED_TRACE(name);
        const std::string file = folder.write(name, gzipped(sample));
        // The uncompressed copy supplies the expected output, so this test does not depend on what
        // the sample contains.
        Outcome expected = runSdtool({"check", plain});
        Outcome run = runSdtool({"check", file});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        std::string out = run.out;
        // The reports differ only in the path, so it is replaced before they are compared. The
        // search resumes at the same place, which ends because the plain path contains neither of
        // the other two.
        for (size_t i = out.find(file); i != std::string::npos; i = out.find(file, i))
            out.replace(i, file.size(), plain);
        EXPECT_EQ(out, expected.out);
    }
    // Two members, as `cat a.gz b.gz` makes them, read as one text.
    const size_t half = sample.size() / 2;
    // The cut falls wherever the middle happens to be, so the parser has to carry on across the
    // border between the members. It also shows that standard input is inflated.
    Outcome joined = runSdtool({"check", "-"}, gzipped(sample.substr(0, half)) + gzipped(sample.substr(half)));
    EXPECT_EQ(joined.exitCode, 1) << joined.err;
    EXPECT_NE(joined.out.find("1 document, 12 elements, 26 attributes converted, 3 failures"), std::string::npos);

    std::string corrupt = gzipped(sample);
    // Starts behind the gzip header of 10 bytes, so the data is still recognised as gzip and fails
    // only on inflating. XOR with a nonzero value changes every byte it touches.
    for (size_t i = 20; i < 60; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    const std::string whole = gzipped(sample);
    const struct {
        std::string name, bytes, message;
    } broken[] = {
        {"corrupt.xml.gz", corrupt, ": the gzip data is corrupt ("},
        {"cut.xml.gz", whole.substr(0, whole.size() / 2), ": the gzip data ends early (the file is cut short)"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write(c.name, c.bytes);
        Outcome run = runSdtool({"check", file});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("sdtool: " + file + c.message), std::string::npos) << run.err;
    }
    // The limits hold for the inflated text: a small file of a large tag.
    const std::string bomb = folder.write("tag.xml.gz", gzipped("<pal:swatch xmlns:pal=\"" + kPalette + "\" name=\"" +
                                                                std::string(8 << 20, 'x') + "\"/>"));
    // The 8388608 equal letters shrink to a few KB in the file, so only a limit applied after
    // inflating can refuse the tag.
    Outcome run = runSdtool({"check", bomb});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(bomb + ":1:1: start tag longer than 1048576 bytes"), std::string::npos) << run.err;
}

TEST(SdtoolMessages, AMistypedCommandOrOptionGetsDidYouMean) {
    // The wrong word may be a command, the argument of help, or an option before or after the
    // command. For an option with a value the message repeats it in full, but the guess is the
    // bare option name.
    const struct {
        std::vector<std::string> args;
        std::string message;  // empty: no guess
    } cases[] = {
        {{"chek", "x.xml"}, "no command \"chek\"; did you mean \"check\"?"},
        {{"namspaces"}, "no command \"namspaces\"; did you mean \"namespaces\"?"},
        {{"help", "pars"}, "no command \"pars\"; did you mean \"parse\"?"},
        {{"check", "--value", "x.xml"}, "unknown option --value; did you mean --values?"},
        {{"--no-sorce", "check", "x.xml"}, "unknown option --no-sorce; did you mean --no-source?"},
        {{"parse", "--bacth"}, "unknown option --bacth; did you mean --batch?"},  // two letters swapped
        {{"--jsno", "namespaces"}, "unknown option --jsno; did you mean --json?"},
        {{"check", "--max-depht=3", "x.xml"}, "unknown option --max-depht=3; did you mean --max-depth?"},
        {{"frobnicate"}, ""},
        {{"parse", "--frob", "int", "1"}, ""},
    };
    for (const auto& c : cases) {
        // A case may have a single argument. The remainder then gives index 0 and the word is
        // shown twice, where index 1 would lie outside the vector.
        SCOPED_TRACE(c.args[0] + " " + c.args[1 % c.args.size()]);
        Outcome run = runSdtool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        if (c.message.empty()) {
            // The exit status is the same with and without a guess. These words are not close to
            // any name, so nothing is suggested.
            EXPECT_EQ(run.err.find("did you mean"), std::string::npos) << run.err;
        } else {
            EXPECT_NE(run.err.find("sdtool: " + c.message + "\n"), std::string::npos) << run.err;
        }
    }
}

}  // namespace
