/*
 * Builds answer lines in a fixed buffer and hands them to a C stream in blocks. The put methods
 * turn numbers, UTF-16 and UTF-8 into bytes; drain() empties the buffer when room runs out, and
 * flush() also pushes the stream's own buffer. Text escaping has two stages: a fast loop copies
 * the leading plain characters, then the rest goes through an escape function one character at a
 * time. The first failure stops further writing by that Output and leaves a message shared by the
 * whole process.
 */
#include "output.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace sdtool {

namespace {

// Shared by every Output; empty means that no failure has been noted.
std::string failure;

void putEscapedJson(Output& out, char c) {
    switch (c) {
        case '"': out.put("\\\""); return;
        case '\\': out.put("\\\\"); return;
        case '\n': out.put("\\n"); return;
        case '\r': out.put("\\r"); return;
        case '\t': out.put("\\t"); return;
        default: break;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
        static constexpr char kDigits[] = "0123456789abcdef";
        out.put("\\u00");
        out.put(kDigits[byte >> 4]);
        out.put(kDigits[byte & 15]);
        return;
    }
    out.put(c);
}

void putEscapedTab(Output& out, char c) {
    switch (c) {
        case '\\': out.put("\\\\"); return;
        case '\t': out.put("\\t"); return;
        case '\n': out.put("\\n"); return;
        case '\r': out.put("\\r"); return;
        default: out.put(c);
    }
}

}  // namespace

std::string_view outputFailure() { return failure; }

void noteOutputFailure(int error) {
    // The first message stays, since later failures would only hide the cause.
    if (failure.empty()) failure = std::string("standard output cannot be written: ") + std::strerror(error);
}

void Output::putLong(std::string_view text) {
    while (!text.empty()) {
        // Each pass fills the room that is left, so a text larger than the whole buffer goes out
        // in several blocks.
        if (used_ == sizeof buffer_) drain();
        size_t room = std::min(text.size(), sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, text.data(), room);
        used_ += room;
        text.remove_prefix(room);
    }
}

void Output::putUnsigned(uint64_t value) {
    // 20 characters are the most needed, for the largest unsigned value or the smallest signed one
    // with its minus.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void Output::putSigned(int64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

namespace {

// Kept generic so that a float is not widened first: 0.1f gives 0.1, where the double of the same
// value would need many more digits.
template <class T>
void putShortest(Output& out, T value, bool quoteSpecial) {
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NaN" : value < 0 ? "-INF" : "INF";
        if (quoteSpecial) out.put('"');
        out.put(text);
        if (quoteSpecial) out.put('"');
        return;
    }
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

}  // namespace

void Output::putReal(double value, bool quoteSpecial) { putShortest(*this, value, quoteSpecial); }

void Output::putReal(float value, bool quoteSpecial) { putShortest(*this, value, quoteSpecial); }

template <class Escape>
void Output::putUtf16(const SDChar* text, size_t length, Escape escape) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t point = text[i];
        if (point < 0x80) {
            escape(*this, static_cast<char>(point));
            continue;
        }
        // The length test comes before the look at the next unit, so a high surrogate at the end
        // is not paired with what lies beyond. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            point = 0xFFFD;
        }
        if (point < 0x800) {
            put(static_cast<char>(0xC0 | (point >> 6)));
        } else if (point < 0x10000) {
            put(static_cast<char>(0xE0 | (point >> 12)));
            put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        } else {
            put(static_cast<char>(0xF0 | (point >> 18)));
            put(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        }
        // The last six bits close every multi-byte form: U+20AC becomes E2 82, then AC here.
        put(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

namespace {

// Units that go out as the same single byte in both escapings: printable
// ASCII but for the quote and the backslash.
bool plainUnit(SDChar unit) { return unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\'; }

}  // namespace

void Output::putTabSafe(const SDChar* text, size_t length) {
    // The usual text is plain ASCII: copied in one run, one check of room.
    if (reserve(length)) {
        // One byte per unit is enough room, because the loop stops at the first unit that needs
        // more.
        size_t i = 0;
        while (i < length && (plainUnit(text[i]) || text[i] == '"')) buffer_[used_++] = static_cast<char>(text[i++]);
        text += i;
        length -= i;
    }
    putUtf16(text, length, putEscapedTab);
}

void Output::putJsonString(const SDChar* text, size_t length) {
    put('"');
    if (reserve(length)) {
        size_t i = 0;
        while (i < length && plainUnit(text[i])) buffer_[used_++] = static_cast<char>(text[i++]);
        text += i;
        length -= i;
    }
    putUtf16(text, length, putEscapedJson);
    put('"');
}

void Output::putJsonString(std::string_view utf8) {
    put('"');
    if (reserve(utf8.size())) {
        // Bytes of multi-byte sequences go out as they are.
        size_t i = 0;
        // The high-byte test must come first: plainUnit() refuses anything from 0x7F up.
        auto plainByte = [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || plainUnit(static_cast<SDChar>(c));
        };
        while (i < utf8.size() && plainByte(utf8[i])) buffer_[used_++] = utf8[i++];
        utf8.remove_prefix(i);
    }
    for (char c : utf8) putEscapedJson(*this, c);
    put('"');
}

void Output::putTabSafe(std::string_view utf8) {
    for (char c : utf8) putEscapedTab(*this, c);
}

void Output::drain() {
    if (used_ == 0) return;
    // A short write counts as a failure.
    if (!failed_ && std::fwrite(buffer_, 1, used_, file_) != used_) {
        failed_ = true;
        noteOutputFailure(errno);
    }
    // Emptied even after a failure, dropping the text: callers store into the buffer right after
    // draining and rely on the room.
    used_ = 0;
}

void Output::flush() {
    drain();
    // fwrite may only have filled the stream's buffer, so an error such as a full disk can first
    // show here.
    if (!failed_ && std::fflush(file_) != 0) {
        failed_ = true;
        noteOutputFailure(errno);
    }
}

}  // namespace sdtool
