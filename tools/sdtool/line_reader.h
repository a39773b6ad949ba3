// Lines of a file descriptor, read in large blocks into one buffer that is
// reused: a line is a view into it, valid until the next call. A line longer
// than the reader's limit is not read whole: the reader stops there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sdtool {

class LineReader {
public:
    // `beforeRead` runs before each read that may wait for input: a program
    // that writes a line and waits for its answer gets it (the caller
    // flushes its output there).
    using BeforeRead = void (*)(void* context);
    LineReader(int fd, BeforeRead beforeRead = nullptr, void* context = nullptr, size_t maxLine = SIZE_MAX)
        : fd_(fd), beforeRead_(beforeRead), context_(context), maxLine_(maxLine), buffer_(1 << 16) {}

    // The next line without its '\n' (and without a '\r' before it); false
    // at the end of the input, or at a line longer than the limit
    // (overlong() tells). A last line without '\n' still counts.
    bool next(std::string_view& line);
    bool overlong() const { return overlong_; }
    // errno of a failed read, 0 when the input ended normally.
    int error() const { return error_; }

private:
    bool fill();
    bool refuseLine();

    int fd_;
    BeforeRead beforeRead_;
    void* context_;
    int error_ = 0;
    bool ended_ = false;
    bool overlong_ = false;
    size_t maxLine_;
    std::vector<char> buffer_;
    size_t begin_ = 0;  // first byte not yet handed out
    size_t end_ = 0;    // end of the bytes read
};

}  // namespace sdtool
