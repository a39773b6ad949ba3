/*
 * Checks where the host takes its install directory and provider pattern from: an environment
 * variable if it is set and not empty, else a default. TechDir and Pattern call the host with a
 * buffer of a chosen size and return the text up to its terminator. ScopedVariable sets up each
 * case and restores the environment after it. A value that does not fit must give an empty text
 * and a nonzero code.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host_test_support.h"
#include "tavsd/tavhost.h"

namespace {

using hosttest::ScopedVariable;
using hosttest::Wide;

// The install directory as SNGetTechDir reports it into a room of `size`.
std::u16string TechDir(uint32_t size, int32_t* result = nullptr) {
    // Filled with a visible character, so a call that writes nothing cannot pass for one that
    // gives an empty text.
    std::u16string buffer(size, u'#');
    int32_t code = SNGetTechDir(buffer.data(), size);
    if (result != nullptr) *result = code;
    return std::u16string(buffer.c_str());
}

std::string HostLibraryFolder() {
    Dl_info info{};
    // Looks up which loaded file contains the address of SNGetTechDir.
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&SNGetTechDir), &info), 0);
    std::string path = info.dli_fname;
    // Keeps everything up to and including the last slash: in "/a/libx.so" it is at 2, so 3
    // characters stay, "/a/". Without a slash, npos + 1 wraps to 0 and the folder is empty.
    return path.substr(0, path.rfind('/') + 1);
}

TEST(InstallDirectory, FromTheEnvironmentEndingWithSlash) {
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    // A missing final slash is added, a present one is not doubled, and a relative setting starts
    // from the current directory. If that is "/", the expected text must not gain a second slash.
    struct Case {
        const char* setting;
        std::string expected;
    } cases[] = {
        {"/opt/product/providers", "/opt/product/providers/"},
        {"/opt/product/providers/", "/opt/product/providers/"},
        {"/", "/"},
        {"/opt/caf\xC3\xA9/\xF0\x9F\x98\x80", "/opt/caf\xC3\xA9/\xF0\x9F\x98\x80/"},
        {"relative/dir", std::string(current) + (std::string(current) == "/" ? "" : "/") + "relative/dir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ScopedVariable variable("TAVSD_INSTALL_DIR", c.setting);
        // Starts nonzero, so the 0 below must come from the call.
        int32_t result = -1;
        EXPECT_EQ(TechDir(HOST_PATH_ROOM, &result), Wide(c.expected));
        EXPECT_EQ(result, 0);
    }
}

TEST(InstallDirectory, DefaultIsTheProviderFolderBesideTheHostLibrary) {
    std::u16string expected = Wide(HostLibraryFolder() + "tavsd/providers/");
    // The cast gives both list entries one type, which the loop needs. An unset and an empty
    // variable must both lead to the default.
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        ScopedVariable variable("TAVSD_INSTALL_DIR", setting);
        EXPECT_EQ(TechDir(4096), expected);
    }
}

TEST(InstallDirectory, WhatDoesNotFitOrCannotBeToldIsEmpty) {
    {
        ScopedVariable variable("TAVSD_INSTALL_DIR", "/opt/abc");  // 9 units with the slash
        int32_t result = 0;
        EXPECT_EQ(TechDir(10, &result), u"/opt/abc/");
        EXPECT_EQ(result, 0);
        // The 9 units fill this room and leave no place for the terminator.
        EXPECT_EQ(TechDir(9, &result), u"");
        EXPECT_NE(result, 0);
    }
    {
        // The byte 0xFF occurs in no well-formed UTF-8, so this setting has no UTF-16 form.
        ScopedVariable variable("TAVSD_INSTALL_DIR", "/opt/\xFF/");
        int32_t result = 0;
        EXPECT_EQ(TechDir(HOST_PATH_ROOM, &result), u"");
        EXPECT_NE(result, 0);
    }
}

// The text of the provider pattern resource in a room of `size` bytes.
std::string Pattern(uint32_t size, int32_t* result = nullptr, uint32_t id = HOST_STRING_PROVIDER_PATTERN) {
    std::string buffer(size, '#');
    int32_t code = UTGetString(id, buffer.data(), size, 0);
    if (result != nullptr) *result = code;
    return std::string(buffer.c_str());
}

TEST(ProviderPattern, DefaultAndFromTheEnvironment) {
    {
        ScopedVariable variable("TAVSD_PROVIDER_PATTERN", nullptr);
        EXPECT_EQ(Pattern(40), "libsd*.so");
    }
    {
        ScopedVariable variable("TAVSD_PROVIDER_PATTERN", "");
        EXPECT_EQ(Pattern(40), "libsd*.so");
    }
    {
        ScopedVariable variable("TAVSD_PROVIDER_PATTERN", "provider-?.so");
        int32_t result = -1;
        EXPECT_EQ(Pattern(40, &result), "provider-?.so");
        EXPECT_EQ(result, 0);
    }
}

TEST(ProviderPattern, TooLongOrUnknownIsEmpty) {
    ScopedVariable variable("TAVSD_PROVIDER_PATTERN", "0123456789");
    int32_t result = -1;
    EXPECT_EQ(Pattern(11, &result), "0123456789");
    EXPECT_EQ(result, 0);
    // Ten characters and a terminator need 11 bytes, so a room of 10 is one short.
    EXPECT_EQ(Pattern(10, &result), "");
    EXPECT_NE(result, 0);
    // The room is ample here, so the failure comes from the unknown id alone.
    EXPECT_EQ(Pattern(40, &result, 0x10096), "");
    EXPECT_NE(result, 0);
}

}  // namespace
