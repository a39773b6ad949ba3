// A progress line on standard error while a large input is read, for a
// person at a terminal: bytes read, of the total where it is known. Nothing
// at all when standard error is not a terminal, so that scripts and logs see
// only findings.
#pragma once

#include <cstdint>
#include <string>

namespace sdtool {

class Progress {
public:
    // `total` is 0 when the size is not known (a pipe).
    Progress(const std::string& name, uint64_t total);
    ~Progress() { erase(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `read` bytes so far; shown a few times a second at most.
    void update(uint64_t read);
    // Takes the line away (before other output reaches the terminal).
    void erase();
    // Whether the line is on the terminal now.
    bool shown() const { return shown_; }

private:
    bool enabled_ = false;
    bool shown_ = false;
    std::string name_;
    uint64_t total_;
    int64_t lastShown_ = 0;
};

}  // namespace sdtool
