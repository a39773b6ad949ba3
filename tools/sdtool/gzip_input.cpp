/*
 * Hands out a descriptor's bytes, inflating them on the way when the first two call for it. The
 * first read() fills raw_ until it can tell, and that choice holds for the rest of the input.
 * Unread bytes lie in raw_ between rawBegin_ and rawEnd_: refill() adds behind them, and readRaw()
 * or inflateInto() takes from the front.
 */
#include "gzip_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sdtool {

namespace {

constexpr size_t kRawBlock = 1 << 16;
constexpr unsigned char kGzipMagic[] = {0x1F, 0x8B};
// zlib's window of 32 KiB, reading the gzip wrapper only.
constexpr int kGzipWindowBits = 15 + 16;

}  // namespace

DocumentInput::DocumentInput(int fd) : fd_(fd), raw_(kRawBlock) {}

// streamOpen_ is set only once inflateInit2 has succeeded, so inflateEnd never sees a stream that
// was not set up. The descriptor is left open for its owner.
DocumentInput::~DocumentInput() {
    if (streamOpen_) inflateEnd(&stream_);
}

// More raw bytes behind the unread ones; false at the end or on an error.
bool DocumentInput::refill() {
    if (ended_) return false;
    // Moving the unread bytes to the front frees the tail for the read. Without it a used-up
    // buffer would offer no room, and a read of 0 bytes would pass for the end.
    if (rawBegin_ > 0) {
        std::memmove(raw_.data(), raw_.data() + rawBegin_, rawEnd_ - rawBegin_);
        rawEnd_ -= rawBegin_;
        rawBegin_ = 0;
    }
    for (;;) {
        ssize_t got = ::read(fd_, raw_.data() + rawEnd_, raw_.size() - rawEnd_);
        if (got > 0) {
            rawEnd_ += static_cast<size_t>(got);
            bytesRead_ += static_cast<uint64_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = std::string("cannot be read: ") + std::strerror(errno);
        ended_ = true;
        return false;
    }
}

long DocumentInput::read(char* out, size_t room) {
    if (!started_) {
        started_ = true;
        // Two bytes decide; a read may give one.
        while (rawEnd_ < sizeof kGzipMagic && refill()) {
        }
        if (!error_.empty()) return -1;
        // An input of 0 or 1 byte fails the size test and goes on as plain text.
        compressed_ = rawEnd_ >= sizeof kGzipMagic && std::memcmp(raw_.data(), kGzipMagic, sizeof kGzipMagic) == 0;
        if (compressed_) {
            if (inflateInit2(&stream_, kGzipWindowBits) != Z_OK) {
                error_ = "no gzip reader could be made (out of memory)";
                return -1;
            }
            streamOpen_ = true;
        }
    }
    return compressed_ ? inflateInto(out, room) : readRaw(out, room);
}

long DocumentInput::readRaw(char* out, size_t room) {
    // Once the bytes read for the magic are handed on, plain text goes
    // straight into the caller's buffer.
    while (rawBegin_ == rawEnd_ && !ended_) {
        ssize_t got = ::read(fd_, out, room);
        if (got >= 0) {
            bytesRead_ += static_cast<uint64_t>(got);
            ended_ = got == 0;
            return static_cast<long>(got);
        }
        if (errno == EINTR) continue;
        error_ = std::string("cannot be read: ") + std::strerror(errno);
        ended_ = true;
        return -1;
    }
    if (rawBegin_ == rawEnd_) return 0;
    size_t n = std::min(room, rawEnd_ - rawBegin_);
    std::memcpy(out, raw_.data() + rawBegin_, n);
    rawBegin_ += n;
    return static_cast<long>(n);
}

long DocumentInput::inflateInto(char* out, size_t room) {
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = static_cast<uInt>(room);
    // Goes round until there is some output: a header or an empty member uses up input but yields
    // nothing, and returning 0 then would look like the end.
    while (stream_.avail_out == room) {
        if (rawBegin_ == rawEnd_) {
            if (!refill()) {
                if (!error_.empty()) return -1;
                if (memberEnded_) return 0;
                error_ = "the gzip data ends early (the file is cut short)";
                return -1;
            }
        }
        // The reset waits until more bytes have arrived, so that input ending right after a member
        // still counts as complete.
        if (memberEnded_) {
            // Another member follows.
            inflateReset(&stream_);
            memberEnded_ = false;
        }
        stream_.next_in = raw_.data() + rawBegin_;
        stream_.avail_in = static_cast<uInt>(rawEnd_ - rawBegin_);
        int status = inflate(&stream_, Z_NO_FLUSH);
        // avail_in is what inflate left unused: with rawEnd_ at 1000 and 200 left, rawBegin_
        // becomes 800, where a following member would start.
        rawBegin_ = rawEnd_ - stream_.avail_in;
        // Z_BUF_ERROR means only that no progress was possible this time, so it is not treated as
        // corruption.
        if (status == Z_STREAM_END) {
            memberEnded_ = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            error_ =
                std::string("the gzip data is corrupt (") + (stream_.msg != nullptr ? stream_.msg : "zlib error") + ")";
            return -1;
        }
    }
    return static_cast<long>(room - stream_.avail_out);
}

}  // namespace sdtool
