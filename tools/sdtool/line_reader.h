// Lines of a file descriptor, read in large blocks into one buffer that is
// reused: a line is a view into it, valid until the next call.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sdtool {

class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(1 << 16) {}

    // The next line without its '\n' (and without a '\r' before it); false
    // at the end of the input. A last line without '\n' still counts.
    bool next(std::string_view& line);
    // errno of a failed read, 0 when the input ended normally.
    int error() const { return error_; }

private:
    bool fill();

    int fd_;
    int error_ = 0;
    bool ended_ = false;
    std::vector<char> buffer_;
    size_t begin_ = 0;  // first byte not yet handed out
    size_t end_ = 0;    // end of the bytes read
};

}  // namespace sdtool
