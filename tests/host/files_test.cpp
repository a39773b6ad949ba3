/*
 * Runs the host's file functions on real temporary directories: the pattern search, the current
 * directory, and the check whether a path opens as a file. Paths go in as UTF-16 and names come
 * back so, which is why Wide and Narrow surround the calls. A search gives its first name when it
 * is opened and the others one by one until the next call returns 0; after that it must be closed.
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
    // A search without a match gives no handle, so there is nothing to close.
    if (search == HOST_INVALID_SEARCH) return names;
    // The first name is already in data when the search opens, so it is stored before the next one
    // is asked for.
    do names.push_back(Narrow(data.fileName));
    while (HostFindNextFile(search, &data) != 0);
    EXPECT_EQ(HostFindNextFile(search, &data), 0);  // stays at its end
    HostFindClose(search);
    return names;
}

class DirectorySearch : public testing::Test {
protected:
    void SetUp() override {
        // The names are created out of byte order, so creation order cannot pass for sorting. One
        // is hidden, one is not valid UTF-8 and one only continues after ".so".
        for (const char* name : {"libsdb.so", "libsda.so", "libsdZ.so", "libsd\xC3\xA9.so", ".libsdhidden.so",
                                 "other.so", "libsd.so.1", "libsd\xFF.so", "libsd1.so"})
            directory.AddFile(name);
        mkdir((directory.path() + "libsddir.so").c_str(), 0755);
    }
    TemporaryDirectory directory;
};

TEST_F(DirectorySearch, MatchingNamesInByteOrder) {
    using Names = std::vector<std::string>;
    // Byte order puts digits before capitals, capitals before small letters and the accented
    // letter, which starts with byte C3, last. '?' takes that letter as one character although it
    // has two bytes, but it cannot take the three of "dir".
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
    ASSERT_EQ(chdir(directory.path().c_str()), 0);
    // The current directory now holds matching files, so only the absent folder part can explain
    // the refusal.
    EXPECT_EQ(HostFindFirstFile(u"libsd*.so", &data), HOST_INVALID_SEARCH);
    ASSERT_EQ(chdir(saved), 0);
    // A lone low surrogate has no UTF-8 form, so no path can be made of it.
    EXPECT_EQ(HostFindFirstFile(u"/tmp/\xDC00*", &data), HOST_INVALID_SEARCH);
    // The invalid handle behaves like a search at its end, and closing it is allowed.
    EXPECT_EQ(HostFindNextFile(HOST_INVALID_SEARCH, &data), 0);
    HostFindClose(HOST_INVALID_SEARCH);
}

TEST(CurrentDirectory, SetAndGetRoundTrip) {
    TemporaryDirectory directory;
    std::string named = directory.path() + "caf\xC3\xA9";
    ASSERT_EQ(mkdir(named.c_str(), 0755), 0);
    SDChar saved[HOST_PATH_ROOM];
    uint32_t savedLength = HostGetCurrentDirectory(HOST_PATH_ROOM, saved);
    ASSERT_GT(savedLength, 0u);

    ASSERT_EQ(HostSetCurrentDirectory(Wide(named).c_str()), 1);
    SDChar current[HOST_PATH_ROOM];
    std::u16string expected = Wide(named);
    EXPECT_EQ(HostGetCurrentDirectory(HOST_PATH_ROOM, current), expected.size());
    EXPECT_EQ(std::u16string(current), expected);
    // Too small a room, terminator included: nothing but an empty text.
    auto room = static_cast<uint32_t>(expected.size());
    EXPECT_EQ(HostGetCurrentDirectory(room, current), 0u);
    EXPECT_EQ(current[0], 0);
    // One unit more holds the terminator, which the returned length leaves out.
    EXPECT_EQ(HostGetCurrentDirectory(room + 1, current), room);

    EXPECT_EQ(HostSetCurrentDirectory(Wide(directory.path() + "missing").c_str()), 0);
    EXPECT_EQ(HostSetCurrentDirectory(u""), 0);
    // Neither failed change has moved the process.
    EXPECT_EQ(HostGetCurrentDirectory(HOST_PATH_ROOM, current), expected.size());
    // Go back before the temporary directory is removed, or later tests would run in a folder that
    // no longer exists.
    ASSERT_EQ(HostSetCurrentDirectory(saved), 1);
}

TEST(FileOpenTest, OnlyExistingRegularFiles) {
    TemporaryDirectory directory;
    directory.AddFile("library.so");
    directory.AddFile("unreadable.so");
    chmod((directory.path() + "unreadable.so").c_str(), 0);
    mkdir((directory.path() + "folder.so").c_str(), 0755);
    mkfifo((directory.path() + "fifo.so").c_str(), 0644);  // opening it for reading would block
    symlink((directory.path() + "library.so").c_str(), (directory.path() + "link.so").c_str());
    // Mode 0 still expects 1, so permission to read is not asked for. The link counts as the
    // regular file it leads to.
    struct Case {
        const char* name;
        int32_t opens;
    } cases[] = {
        {"library.so", 1}, {"unreadable.so", 1}, {"link.so", 1}, {"folder.so", 0}, {"fifo.so", 0}, {"missing.so", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostFileOpenTest(Wide(directory.path() + c.name).c_str()), c.opens);
    }
    EXPECT_EQ(HostFileOpenTest(u""), 0);
}

}  // namespace
