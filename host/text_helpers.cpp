// UTF-16 text copying. No size passes: the caller guarantees the room.
#include <cstring>
#include <string>

#include "tavsd/tavhost.h"
#include "text_encoding.h"

extern "C" {

// 8-bit text is UTF-8, so that a pattern widened here and narrowed again for
// the file system comes back as the same bytes. A byte that does not begin a
// well-formed sequence becomes U+FFFD. No text grows, so the destination
// needs no more units than the source has bytes, and one terminator.
HOSTAPI int32_t SPBytesToString(SDChar* destination, const char* source) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    size_t length = strlen(source);
    size_t out = 0;
    for (size_t i = 0; i < length;) {
        uint32_t point = 0;
        size_t taken = tavhost::decodeUtf8(bytes + i, length - i, point);
        if (taken == 0) {
            destination[out++] = 0xFFFD;
            i += 1;
        } else {
            out += tavhost::encodeUtf16(point, destination + out);
            i += taken;
        }
    }
    destination[out] = 0;
    return 0;
}

HOSTAPI int32_t SPStringCopy(SDChar* destination, const SDChar* source) {
    std::char_traits<SDChar>::copy(destination, source, std::char_traits<SDChar>::length(source) + 1);
    return 0;
}

HOSTAPI int32_t SPStringConcat(SDChar* destination, const SDChar* source) {
    return SPStringCopy(destination + std::char_traits<SDChar>::length(destination), source);
}

}  // extern "C"
