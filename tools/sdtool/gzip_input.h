// The bytes of a document as the parser wants them: as read, or inflated
// through zlib when they start with the gzip magic bytes (whatever the
// file's name), as xmllint reads .xml.gz. Concatenated gzip members read as
// one text, as gzip -d gives it.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdtool {

class DocumentInput {
public:
    explicit DocumentInput(int fd);
    ~DocumentInput();
    DocumentInput(const DocumentInput&) = delete;
    DocumentInput& operator=(const DocumentInput&) = delete;

    // Up to `room` bytes of text into `out`: the count, 0 at the end, or -1
    // with error() set (a failed read, or gzip data that is corrupt or cut
    // short).
    long read(char* out, size_t room);
    const std::string& error() const { return error_; }
    bool compressed() const { return compressed_; }
    // Bytes taken from the descriptor so far (compressed ones for gzip).
    uint64_t bytesRead() const { return bytesRead_; }

private:
    long readRaw(char* out, size_t room);
    long inflateInto(char* out, size_t room);
    bool refill();

    int fd_;
    bool started_ = false;
    bool compressed_ = false;
    bool ended_ = false;
    bool streamOpen_ = false;
    bool memberEnded_ = false;
    uint64_t bytesRead_ = 0;
    std::string error_;
    std::vector<unsigned char> raw_;
    size_t rawBegin_ = 0, rawEnd_ = 0;
    z_stream stream_{};
};

}  // namespace sdtool
