// parse --batch allocates nothing per line, and check nothing per element:
// the tool runs in this process over N and then 4N lines (or elements), and
// the allocations counted for the two runs must not grow with N.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "commands.h"

namespace {

// Lines of every parsing kind, notes and the schema's own code included; the
// texts vary in length below the first line's, which is the longest.
const char* const kLines[] = {
    "string\tthe longest text of the batch, so that buffers are sized once",
    "int\t-12",
    "byte\t200",
    "unsignedShort\t65535",
    "nonNegativeInteger\t18446744073709551615",
    "boolean\tfalse",
    "hexBinary\t0A1F",
    "float\t0.25",
    "double\t-1.5e-300",
    "dateTime\t2004-04-12T10:00:00-05:00",
    "date\t2004-04-12Z",
    "time\t13:20:00.5",
    "duration\tP1Y2M3DT4H5M6.5S",
    "string\tshort",
    "{http://example.org/ns/palette}swatch@colour\t#B7410E",
    "decimal\t1.5",
    "5\tnothing converts",
};

// sdtool with `args` in this process, its allocations counted; the input
// file comes last.
uint64_t allocationsOfRun(std::vector<std::string> args, const std::string& input, int expectedExit) {
    char path[] = "/tmp/sdtool-alloc-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return UINT64_MAX;
    close(fd);
    std::ofstream(path) << input;
    args.insert(args.begin(), "sdtool");
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The answers go nowhere; the test's own output stays where it was.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int sink = open("/dev/null", O_WRONLY);
    dup2(sink, STDOUT_FILENO);
    close(sink);
    allocations::countMallocs(true);
    uint64_t before = allocations::mallocCount();
    int exitCode = sdtool::run(static_cast<int>(argv.size() - 1), argv.data());
    uint64_t counted = allocations::mallocCount() - before;
    allocations::countMallocs(false);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    unlink(path);
    EXPECT_EQ(exitCode, expectedExit);
    return counted;
}

uint64_t allocationsForLines(size_t repeat, bool json) {
    std::string input;
    for (size_t i = 0; i < repeat; ++i) {
        for (const char* line : kLines) input += std::string(line) + "\n";
    }
    std::vector<std::string> args = {"parse", "--batch"};
    if (json) args.insert(args.begin(), "--json");
    return allocationsOfRun(args, input, 1);  // the decimal line fails on purpose
}

uint64_t allocationsForDocument(size_t repeat) {
    std::string document = "<pal:palette xmlns:pal=\"http://example.org/ns/palette\" name=\"p\" version=\"3\">\n";
    for (size_t i = 0; i < repeat; ++i) {
        document += "  <pal:swatch name=\"swatch " + std::to_string(i) +
                    "\" colour=\"#B7410E\" opacity=\"0.5\"/>\n"
                    "  <pal:gradient angle=\"45\" transition=\"PT0.5S\"><pal:stop offset=\"0.25\"/></pal:gradient>\n";
    }
    return allocationsOfRun({"check"}, document + "</pal:palette>\n", 0);
}

TEST(SdtoolAllocations, BatchLinesAllocateNothing) {
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        constexpr size_t kRepeat = 500;
        uint64_t once = allocationsForLines(kRepeat, json);
        uint64_t fourTimes = allocationsForLines(4 * kRepeat, json);
        // Set-up (the library, the provider, the first sight of each type) is
        // the same in both runs; 3 * 500 * 17 more lines must add nothing.
        EXPECT_LE(fourTimes, once + 8) << "once " << once << ", four times " << fourTimes;
    }
}

TEST(SdtoolAllocations, CheckedElementsAllocateNothing) {
    uint64_t once = allocationsForDocument(500);
    uint64_t fourTimes = allocationsForDocument(2000);
    EXPECT_LE(fourTimes, once + 8) << "once " << once << ", four times " << fourTimes;
}

}  // namespace
