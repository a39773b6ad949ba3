// The strict UTF-8 decoder: the one behind the host's own paths (file
// names, the install directory, the current directory), exported for
// clients that must reject what the host would reject (sdtool's command
// line and batch input).
#include <cstring>

#include "tavsd/tavhost.h"
#include "text_encoding.h"

extern "C" {

HOSTAPI long HostUtf8ToUtf16(const char* text, size_t length, SDChar* buffer, size_t room, size_t* badOffset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t written = 0;
    size_t i = 0;
    auto refuse = [&](size_t offset) -> long {
        if (badOffset != nullptr) *badOffset = offset;
        if (room > 0) buffer[0] = 0;
        return -1;
    };
    while (i < length) {
        // Runs of ASCII, eight bytes a step: the usual case of attribute text.
        while (i + 8 <= length && written + 8 < room) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080ull) != 0) break;
            for (size_t k = 0; k < 8; ++k) buffer[written + k] = bytes[i + k];
            written += 8;
            i += 8;
        }
        if (i >= length) break;
        uint32_t point = 0;
        size_t taken = tavhost::decodeUtf8(bytes + i, length - i, point);
        if (taken == 0) return refuse(i);
        if (written + (point >= 0x10000 ? 2 : 1) >= room) return refuse(length);
        written += tavhost::encodeUtf16(point, buffer + written);
        i += taken;
    }
    if (written >= room) return refuse(length);
    buffer[written] = 0;
    return static_cast<long>(written);
}

}  // extern "C"
