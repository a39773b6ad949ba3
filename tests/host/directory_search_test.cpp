/*
 * Runs the host's directory search over a temporary folder whose names differ in case, leading
 * dot, ending and encoding. The fixture fills the folder before each test, and Found collects the
 * full result of one pattern for comparison with the expected list. Patterns that cannot start a
 * search must give the invalid handle instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_test_support.h"
#include "tavsd/tavhost.h"

namespace {

using hosttest::Narrow;
using hosttest::TemporaryDirectory;
using hosttest::Wide;

// Every name that the search of `pattern` gives, in its order.
std::vector<std::string> Found(const std::string& pattern) {
    std::vector<std::string> names;
    HostFindData data{};
    void* search = HostFindFirstFile(Wide(pattern).c_str(), &data);
    if (search == HOST_INVALID_SEARCH) return names;
    // The first call has already delivered a name, so it is stored before the next one is asked
    // for.
    do names.push_back(Narrow(data.fileName));
    while (HostFindNextFile(search, &data) != 0);
    EXPECT_EQ(HostFindNextFile(search, &data), 0);  // stays at its end
    HostFindClose(search);
    return names;
}

class DirectorySearch : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"libsdb.so", "libsda.so", "libsdZ.so", "libsd\xC3\xA9.so", ".libsdhidden.so",
                                 "other.so", "libsd.so.1", "libsd\xFF.so", "libsd1.so"})
            directory.AddFile(name);
        // A directory is listed like a file when its name matches.
        mkdir((directory.path() + "libsddir.so").c_str(), 0755);
    }
    TemporaryDirectory directory;
};

TEST_F(DirectorySearch, MatchingNamesInByteOrder) {
    using Names = std::vector<std::string>;
    // Byte order puts '1' (0x31) before 'Z' (0x5A), 'a' (0x61) and the two-byte character starting
    // with 0xC3. That character counts as one for '?', while "libsd.so.1" fails "libsd*.so" by its
    // ending.
    struct Case {
        const char* glob;
        Names names;
    } cases[] = {
        // Invalid UTF-8 is passed over; '*' takes no leading dot.
        {"libsd*.so", Names{"libsd1.so", "libsdZ.so", "libsda.so", "libsdb.so", "libsddir.so", "libsd\xC3\xA9.so"}},
        {"libsd?.so", Names{"libsd1.so", "libsdZ.so", "libsda.so", "libsdb.so", "libsd\xC3\xA9.so"}},
        {"libsd[ab].so", Names{"libsda.so", "libsdb.so"}},
        {".libsd*", Names{".libsdhidden.so"}},
        {"other.so", Names{"other.so"}},
        {"*.dll", Names{}},
        {"", Names{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glob);
        EXPECT_EQ(Found(directory.path() + c.glob), c.names);
    }
}

TEST_F(DirectorySearch, NoDirectoryNoSearch) {
    HostFindData data{};
    EXPECT_EQ(HostFindFirstFile(Wide(directory.path() + "missing/libsd*.so").c_str(), &data), HOST_INVALID_SEARCH);
    // A pattern without a folder would search the current directory.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The current directory now holds names that would match, so an invalid handle can only mean
    // that the pattern itself was refused.
    ASSERT_EQ(chdir(directory.path().c_str()), 0);
    EXPECT_EQ(HostFindFirstFile(u"libsd*.so", &data), HOST_INVALID_SEARCH);
    ASSERT_EQ(chdir(saved), 0);
    // A lone low surrogate has no UTF-8 form, so no path can be made of it.
    EXPECT_EQ(HostFindFirstFile(u"/tmp/\xDC00*", &data), HOST_INVALID_SEARCH);
    EXPECT_EQ(HostFindNextFile(HOST_INVALID_SEARCH, &data), 0);
    HostFindClose(HOST_INVALID_SEARCH);
}

}  // namespace
