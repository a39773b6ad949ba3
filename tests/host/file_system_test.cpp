/*
 * Checks the host's current directory calls and its test for openable files against real entries
 * in a temporary folder. Both take UTF-16 paths, which the tests build with Wide, and both must
 * refuse an empty path.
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

TEST(CurrentDirectory, SetAndGetRoundTrip) {
    TemporaryDirectory directory;
    std::string named = directory.path() + "caf\xC3\xA9";
    ASSERT_EQ(mkdir(named.c_str(), 0755), 0);
    SDChar saved[HOST_PATH_ROOM];
    // The current directory belongs to the whole process, so it is kept here and set back at the
    // end, before the temporary folder is removed.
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
    // One more unit holds the terminator, which the returned length leaves out.
    EXPECT_EQ(HostGetCurrentDirectory(room + 1, current), room);

    EXPECT_EQ(HostSetCurrentDirectory(Wide(directory.path() + "missing").c_str()), 0);
    EXPECT_EQ(HostSetCurrentDirectory(u""), 0);
    // Both refused changes must leave the directory as it was, so the length is still that of
    // `named`.
    EXPECT_EQ(HostGetCurrentDirectory(HOST_PATH_ROOM, current), expected.size());
    ASSERT_EQ(HostSetCurrentDirectory(saved), 1);
}

TEST(FileOpenTest, OnlyExistingRegularFiles) {
    TemporaryDirectory directory;
    directory.AddFile("library.so");
    directory.AddFile("unreadable.so");
    // Mode 0 takes away every access right, yet this file is expected to pass: what counts is that
    // it exists and is a regular file.
    chmod((directory.path() + "unreadable.so").c_str(), 0);
    mkdir((directory.path() + "folder.so").c_str(), 0755);
    mkfifo((directory.path() + "fifo.so").c_str(), 0644);  // opening it for reading would block
    // The link is judged by its target, a regular file.
    symlink((directory.path() + "library.so").c_str(), (directory.path() + "link.so").c_str());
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
