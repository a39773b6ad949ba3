// Shared pieces of the fuzz targets: the input as exact-size UTF-16 text, a
// byte reader for structured inputs, and the check that stops a run.
//
// Every target also builds with GCC for the corpus replay in CTest, so this
// header depends on nothing of libFuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tavsd/sdtypes.h"

// A property that must hold for every input. A failure names the property
// and aborts, which libFuzzer reports with the input and the replay as a
// failed test.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace fuzz {

// Input bytes taken two at a time as UTF-16 units (low byte first), in a
// heap block of exactly units + 1 places whose last is the terminator, so
// AddressSanitizer sees any read one past it. A zero unit inside the input
// ends the text early; `length` counts the units before the first zero.
class Utf16Text {
public:
    Utf16Text(const uint8_t* data, size_t size) : units_(size / 2), block_(new SDChar[units_ + 1]) {
        length_ = units_;
        for (size_t i = 0; i < units_; ++i) {
            block_[i] = static_cast<SDChar>(data[2 * i] | (data[2 * i + 1] << 8));
            if (block_[i] == 0 && length_ == units_) length_ = i;
        }
        block_[units_] = 0;
    }
    const SDChar* text() const { return block_.get(); }
    size_t length() const { return length_; }
    SDChar operator[](size_t i) const { return block_[i]; }

private:
    size_t units_;
    size_t length_;
    std::unique_ptr<SDChar[]> block_;
};

// A copy of [first, first + count) with a terminator, in an exact-size block.
inline std::unique_ptr<SDChar[]> terminatedCopy(const SDChar* first, size_t count) {
    std::unique_ptr<SDChar[]> copy(new SDChar[count + 1]);
    if (count != 0) std::memcpy(copy.get(), first, count * sizeof(SDChar));
    copy[count] = 0;
    return copy;
}

// ASCII text widened to UTF-16 in an exact-size block.
inline std::unique_ptr<SDChar[]> widen(const char* ascii, size_t count) {
    std::unique_ptr<SDChar[]> wide(new SDChar[count + 1]);
    for (size_t i = 0; i < count; ++i) wide[i] = static_cast<unsigned char>(ascii[i]);
    wide[count] = 0;
    return wide;
}

// Reads structured values from the input front to back; past the end every
// read gives zeros, so any input is a complete description.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }
    size_t remaining() const { return empty() ? 0 : size_ - position_; }

    void read(void* out, size_t count) {
        auto* bytes = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < count; ++i) bytes[i] = position_ < size_ ? data_[position_++] : 0;
    }
    template <class T>
    T take() {
        T value;
        read(&value, sizeof value);
        return value;
    }
    uint8_t byte() { return take<uint8_t>(); }
    bool bit() { return (byte() & 1) != 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Equality of two seconds fields as the records carry them: the same bits,
// or both a NaN of either sign or payload.
inline bool sameSeconds(double a, double b) {
    if (a != a || b != b) return a != a && b != b;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace fuzz
