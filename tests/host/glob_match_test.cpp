// The directory search's glob matcher against fnmatch in a UTF-8 locale
// (what a shell does), and the search working without any locale data.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "glob_match.h"
#include "host_test_support.h"
#include "tavsd/tavhost.h"

namespace {

// Each pattern is tried on each entry of Names, and no expected result is written down because
// fnmatch supplies it. Besides plain wildcards the list holds malformed or unusual forms: sets
// that never close, a reversed range, a trailing backslash and ']' as the first member of a set.
const char* const Patterns[] = {
    "libsd*.so",
    "libsd?.so",
    "*",
    "?",
    "**",
    "*.*",
    "*a*b*",
    "a*",
    "*a",
    "a?c",
    "??",
    "???",
    "",
    "libsd[ab].so",
    "[!a]*",
    "[^a]*",
    "[]]",
    "[]a]*",
    "[!]]",
    "[a-c]*",
    "[c-a]*",
    "[a-]",
    "[-a]",
    "[!a-c]",
    "[[:alpha:]]*",
    "[[:digit:]]",
    "[[:upper:][:digit:]]*",
    "[[:punct:]]",
    "[[:space:]]",
    "[[:xdigit:]]*",
    "[[:nope:]]",
    "[[=a=]]*",
    "[[.a.]]*",
    "[[.ab.]]",
    "[[=",
    "[abc",
    "[",
    "a[",
    "\\*",
    "\\?",
    "\\[a]",
    "a\\",
    "\\",
    "[\\]]",
    "[a\\-c]",
    ".*",
    "*.so",
    ".?",
    "[.]*",
    "\\.*",
    "\xC3\xA9",
    "?\xC3\xA9*",
    "[\xC3\xA9]*",
    "[\xC3\xA0-\xC3\xAA]*",
    "[!\xC3\xA9]",
    "libsd\xE2\x82\xAC?.so",
    "*\xF0\x9F\x98\x80*",
    "[a-\xC3\xBF]",
};

// Some names sit at the edges of the ranges above: U+00FF is the last character that
// "[a-\xC3\xBF]" takes, and U+0100 is the first one past it.
const char* const Names[] = {
    "libsda.so",
    "libsdb.so",
    "libsd1.so",
    "libsd.so",
    "libsdab.so",
    "a",
    "b",
    "c",
    "ab",
    "abc",
    "aXbYb",
    "]",
    "]a",
    "-",
    "*",
    "?",
    "[",
    "[a]",
    "a[",
    "a\\",
    ".hidden",
    ".so",
    "..",
    ".",
    "x.so",
    "\xC3\xA9",
    "\xC3\xA9x",
    "a\xC3\xA9",
    "\xC3\xA9\xC3\xA9",
    "libsd\xE2\x82\xAC\x31.so",
    "f\xF0\x9F\x98\x80g",
    "A",
    "Z9",
    "!",
    " ",
    "\t",
    "\xC3\xBF",
    "\xC4\x80",
    "e",
};

bool IsAscii(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative, so without the cast this
        // comparison would never be true.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

TEST(GlobMatch, AgreesWithAShell) {
    // LC_CTYPE lets fnmatch read several bytes as one character, and LC_COLLATE governs its
    // ranges.
    locale_t utf8 = newlocale(LC_CTYPE_MASK | LC_COLLATE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == nullptr) GTEST_SKIP() << "no C.UTF-8 locale to compare with";
    // Switches the locale of this thread only. The previous one must be back before freelocale, as
    // a locale still in use must not be freed.
    const locale_t previous = uselocale(utf8);
    for (const char* pattern : Patterns) {
        for (const char* name : Names) {
            // Classes hold ASCII only here; the locale's classify all of Unicode.
            if (std::string_view(pattern).find("[:") != std::string_view::npos && !IsAscii(name)) {
                continue;
            }
            // FNM_PERIOD makes a leading dot match only a literal dot: ".*" takes ".hidden", but
            // "*" and "[.]*" do not.
            const bool shell = fnmatch(pattern, name, FNM_PATHNAME | FNM_PERIOD) == 0;
            EXPECT_EQ(tavhost::globMatches(pattern, name), shell)
                << "pattern \"" << pattern << "\" name \"" << name << '"';
        }
    }
    uselocale(previous);
    freelocale(utf8);
    // The loop skips this pair because the locale counts the character as a letter, while the
    // matcher's classes hold ASCII only.
    EXPECT_FALSE(tavhost::globMatches("[[:alpha:]]*", "\xC3\xA9"));
}

// Without locale data '?' still takes a whole character, and nothing leaks:
// a locale lookup with LOCPATH set leaks inside the C library, which
// LeakSanitizer reports.
TEST(GlobMatch, SearchNeedsNoLocaleData) {
    hosttest::TemporaryDirectory empty;
    hosttest::TemporaryDirectory directory;
    directory.AddFile("libsd\xC3\xA9.so");
    setenv("LOCPATH", empty.path().c_str(), 1);
    HostFindData data{};
    void* search = HostFindFirstFile(hosttest::Wide(directory.path() + "libsd?.so").c_str(), &data);
    // Unset before the assertions, since a failing ASSERT leaves the test at once and the variable
    // would stay set for later tests.
    unsetenv("LOCPATH");
    ASSERT_NE(search, HOST_INVALID_SEARCH);
    EXPECT_EQ(hosttest::Narrow(data.fileName), "libsd\xC3\xA9.so");
    HostFindClose(search);
}

}  // namespace
