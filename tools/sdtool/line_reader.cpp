#include "line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sdtool {

bool LineReader::fill() {
    if (ended_) return false;
    // Keep the unfinished line: move it to the front, or grow for a line
    // longer than the buffer.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) {
        // Doubling, but never far past what the longest line needs.
        size_t grown = buffer_.size() * 2;
        if (maxLine_ < grown - 2) grown = std::max(buffer_.size() + 1, maxLine_ + 2);
        buffer_.resize(grown);
    }
    if (beforeRead_ != nullptr) beforeRead_(context_);
    for (;;) {
        ssize_t got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = errno;
        ended_ = true;
        return false;
    }
}

bool LineReader::refuseLine() {
    overlong_ = true;
    ended_ = true;
    return false;
}

bool LineReader::next(std::string_view& line) {
    if (overlong_) return false;
    size_t searched = begin_;
    for (;;) {
        const void* found = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
        if (found != nullptr) {
            size_t at = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
            size_t length = at - begin_;
            if (length > 0 && buffer_[at - 1] == '\r') --length;
            if (length > maxLine_) return refuseLine();
            line = std::string_view(buffer_.data() + begin_, length);
            begin_ = at + 1;
            return true;
        }
        size_t pending = end_ - begin_;
        // Room for the longest line, its '\r' and its '\n', and no more.
        if (pending > maxLine_ + 1) return refuseLine();
        if (!fill()) {
            if (end_ == begin_) return false;
            size_t length = end_ - begin_;
            if (buffer_[begin_ + length - 1] == '\r') --length;
            if (length > maxLine_) return refuseLine();
            line = std::string_view(buffer_.data() + begin_, length);
            begin_ = end_;
            return true;
        }
        searched = begin_ + pending;
    }
}

}  // namespace sdtool
