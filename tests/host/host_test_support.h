// Small helpers shared by the host tests.
#pragma once

#include <cstdlib>
#include <string>

#include "tavsd/sdtypes.h"

namespace hosttest {

// UTF-16 text of UTF-8 bytes, and back, through the host's own strict
// conversions; text that they refuse fails the test.
std::u16string Wide(const std::string& bytes);
std::string Narrow(const std::u16string& text);

// A fresh directory under the temporary folder, removed with its files at the
// end of the scope.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    const std::string& path() const { return path_; }  // ends with '/'
    void AddFile(const std::string& name, const std::string& content = "x") const;

private:
    std::string path_;
};

// Sets or unsets an environment variable for the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();

private:
    std::string name_;
    bool had_;
    std::string old_;
};

}  // namespace hosttest
