/*
 * Loads a probe library, calls a function found in it and frees it, then checks what failures
 * leave behind. The last load error is a text kept for each thread: a failed load sets it and a
 * successful one empties it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host_test_support.h"
#include "tavsd/tavhost.h"

namespace {

using hosttest::Wide;

TEST(LibraryLoading, LoadsLooksUpAndFrees) {
    void* library = UTLoadLibraryNP(Wide(HOST_PROBE_MODULE).c_str(), 0);
    ASSERT_NE(library, nullptr) << HostLastLoadError();
    EXPECT_STREQ(HostLastLoadError(), "");
    // The lookup gives an untyped address, so the cast must match the real signature, and the
    // pointer is good only while the library stays loaded.
    auto answer = reinterpret_cast<int (*)()>(SNGetProcAddress(library, "HostProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(SNGetProcAddress(library, "SDGetSchemaInfo"), nullptr);
    EXPECT_EQ(UTFreeLibraryNP(library), 0);
}

TEST(LibraryLoading, NullLibraryFindsNothing) {
    // Not the whole process, as the loader would search for a null handle.
    EXPECT_EQ(SNGetProcAddress(nullptr, "SNGetProcAddress"), nullptr);
    EXPECT_NE(UTFreeLibraryNP(nullptr), 0);
}

TEST(LibraryLoading, FailuresKeepTheLoadersMessagePerThread) {
    struct Case {
        std::u16string path;
        const char* message;  // a part of the message
    } cases[] = {
        {Wide("/nonexistent/libsdnone.so"), "libsdnone.so"},
        {Wide(HOST_UNRESOLVED_MODULE), "HostNowhereDefined"},  // bound at load
        {u"/tmp/\xD800.so", "UTF-16"},
        {u"", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(UTLoadLibraryNP(c.path.c_str(), 0), nullptr);
        EXPECT_NE(std::string(HostLastLoadError()).find(c.message), std::string::npos) << HostLastLoadError();
    }
    // Starts with a text of its own, so the empty result shows that the other thread really read
    // its message. The join comes before the comparison reads it.
    std::string otherThread = "unset";
    std::thread([&] { otherThread = HostLastLoadError(); }).join();
    EXPECT_EQ(otherThread, "");

    void* library = UTLoadLibraryNP(Wide(HOST_PROBE_MODULE).c_str(), 0);
    ASSERT_NE(library, nullptr);
    // The success has emptied the message left by the failures above.
    EXPECT_STREQ(HostLastLoadError(), "");
    UTFreeLibraryNP(library);
}

}  // namespace
