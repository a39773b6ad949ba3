// sdtool providers against providers that would stop the tool: a constructor
// that ignores SIGALRM and waits for ever, an entry point that never returns,
// and install folders of many files or many records.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sdtool_runner.h"

namespace {

using sdtool_test::Outcome;
using sdtool_test::RunOptions;
using sdtool_test::runSdtool;

Outcome providersIn(const std::string& folder, const std::string& timeout) {
    RunOptions options;
    options.env = {{"TAVSD_INSTALL_DIR", folder}, {"SDTOOL_PROBE_TIMEOUT", timeout}};
    return runSdtool({"providers"}, options);
}

// Before, the tool waited for such a probe for ever.
TEST(SdtoolProviders, EndsAProbeThatIgnoresTheAlarmAndNamesTheFile) {
    Outcome run = providersIn(ALARM_PROVIDER_DIR, "0.2");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("libsdalarm.so: passed over: would end the process while the loader runs it (its "
                           "constructors or destructors did not finish within 0.2 s, SIGALRM ignored or blocked: "
                           "the probe was ended with SIGKILL)\n0 of 1 files loaded"),
              std::string::npos)
        << run.out;

    for (const char* bad : {"0", "-1", "ten", "1e9", "0.001"}) {
        SCOPED_TRACE(bad);
        Outcome refused = providersIn(ALARM_PROVIDER_DIR, bad);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find("SDTOOL_PROBE_TIMEOUT must be a number of seconds from 0.01 to 3600"),
                  std::string::npos)
            << refused.err;
    }
}

// The probe reports each step as it goes: an entry point that never returns
// is named (the tool waited for it for ever when it loaded providers itself),
// and a report larger than a pipe holds comes through whole.
TEST(SdtoolProviders, TakesEntryPointsThatNeverReturnOrGiveEveryRecord) {
    Outcome run = providersIn(ENTRY_POINT_PROVIDER_DIR, "0.2");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("libsdmany.so: loaded\n  schema 0: accepted  number 100  "
                           "urn:test:many-records-of-one-provider-0\n"),
              std::string::npos)
        << run.out.substr(0, 400);
    EXPECT_NE(run.out.find("  schema 4093: accepted  number 4193  urn:test:many-records-of-one-provider-4093\n"
                           "libsdstall.so: loaded; an entry point did not return within the time limit: passed over\n"
                           "1 of 2 files loaded; 4094 schemas accepted, 0 passed over\n"),
              std::string::npos)
        << run.out.substr(run.out.size() > 400 ? run.out.size() - 400 : 0);
}

// Each file is probed in a fresh process, whatever the tool has loaded
// already: every copy of the example provider loads.
TEST(SdtoolProviders, ManyProviderFilesAllLoad) {
    sdtool_test::TempFolder folder;
    constexpr int kCopies = 300;
    for (int i = 0; i < kCopies; ++i) {
        std::filesystem::copy_file(EXAMPLE_PROVIDER, folder.path() + "/libsd" + std::to_string(1000 + i) + ".so");
    }
    Outcome run = providersIn(folder.path() + "/", "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("300 of 300 files loaded; 300 schemas accepted, 0 passed over\n"), std::string::npos)
        << run.out.substr(run.out.size() > 300 ? run.out.size() - 300 : 0);
}

}  // namespace
