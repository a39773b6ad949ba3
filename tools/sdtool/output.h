// Buffered standard output for the commands that answer line after line
// (parse --batch, check): the text is built in place, with no allocation per
// line, and written in large blocks. A failed write is remembered, so that
// the command can stop and the tool can report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace sdtool {

class Output {
public:
    explicit Output(std::FILE* file) : file_(file) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { flush(); }

    void put(char c) {
        if (used_ == sizeof buffer_) drain();
        buffer_[used_++] = c;
    }
    void put(std::string_view text) {
        // Inline, so that a literal's length and copy fold into the caller.
        if (sizeof buffer_ - used_ >= text.size()) {
            std::memcpy(buffer_ + used_, text.data(), text.size());
            used_ += text.size();
            return;
        }
        putLong(text);
    }
    void putUnsigned(uint64_t value);
    void putSigned(int64_t value);
    // The fewest digits that read back as the same value; a value that is
    // not finite as "INF", "-INF" or "NaN", quoted when `quoteSpecial`.
    void putReal(double value, bool quoteSpecial);
    void putReal(float value, bool quoteSpecial);
    // UTF-16 as UTF-8 (an unpaired surrogate as U+FFFD), escaped for a
    // one-line tab-separated field (backslash, tab, CR, LF) or as a JSON
    // string with its quotes.
    void putTabSafe(const SDChar* text, size_t length);
    void putJsonString(const SDChar* text, size_t length);
    void putJsonString(std::string_view utf8);
    void putTabSafe(std::string_view utf8);
    // A line ends; a full buffer is written out.
    void endLine() {
        put('\n');
        if (used_ > sizeof buffer_ - kSlack) drain();
    }
    void flush();
    bool failed() const { return failed_; }
    bool pending() const { return used_ > 0; }

private:
    static constexpr size_t kSlack = 4096;
    void drain();
    void putLong(std::string_view text);
    // The UTF-8 bytes of one code point, with `escape` applied per ASCII byte.
    template <class Escape>
    void putUtf16(const SDChar* text, size_t length, Escape escape);
    // Room for `bytes` more without a check per byte; false when the text is
    // too long for the buffer even when empty.
    bool reserve(size_t bytes) {
        if (bytes > sizeof buffer_) return false;
        if (sizeof buffer_ - used_ < bytes) drain();
        return true;
    }

    std::FILE* file_;
    bool failed_ = false;
    size_t used_ = 0;
    char buffer_[1 << 16];
};

// A failed write to standard output: the message for it, or empty when every
// write so far succeeded. Checked once, when the tool ends.
std::string_view outputFailure();
void noteOutputFailure(int error);

}  // namespace sdtool
