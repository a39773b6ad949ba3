/*
 * Converts test text between UTF-8 and UTF-16 and undoes what a test changes on disk or in the
 * environment. A refused conversion is recorded as a failure without ending the test, which goes
 * on with the text returned. The two classes make their change in the constructor and take it back
 * in the destructor.
 */
#include "host_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tavsd/tavhost.h"
#include "text_encoding.h"

namespace hosttest {

std::u16string Wide(const std::string& bytes) {
    // No UTF-8 sequence gives more UTF-16 units than it has bytes (4 bytes become 2 units), so
    // this is room enough.
    std::u16string text(bytes.size() + 1, u'\0');
    const long units = HostUtf8ToUtf16(bytes.data(), bytes.size(), text.data(), text.size(), nullptr);
    if (units < 0) ADD_FAILURE() << "test text is not well-formed UTF-8: " << bytes;
    text.resize(units < 0 ? 0 : static_cast<size_t>(units));
    return text;
}

std::string Narrow(const std::u16string& text) {
    std::string bytes;
    if (!tavhost::utf16ToUtf8(text.c_str(), bytes)) ADD_FAILURE() << "text with a lone surrogate";
    return bytes;
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavhost-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TemporaryDirectory::~TemporaryDirectory() {
    // With an error code, remove_all reports file system errors here instead of throwing from a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::AddFile(const std::string& name, const std::string& content) const {
    std::ofstream(path_ + name, std::ios::binary) << content;
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv. The flag tells a
    // variable that was unset from one that was empty.
    if (had_) old_ = old;
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedVariable::~ScopedVariable() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace hosttest
