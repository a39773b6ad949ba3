// The current directory and the file open test.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tavsd/tavhost.h"
#include "text_encoding.h"

extern "C" {

HOSTAPI uint32_t HostGetCurrentDirectory(uint32_t size, SDChar* buffer) {
    char* current = getcwd(nullptr, 0);
    if (current == nullptr) {
        if (size > 0) buffer[0] = 0;
        return 0;
    }
    long written = HostUtf8ToUtf16(current, strlen(current), buffer, size, nullptr);
    free(current);
    return written < 0 ? 0 : static_cast<uint32_t>(written);
}

HOSTAPI int32_t HostSetCurrentDirectory(const SDChar* directory) {
    std::string path;
    if (!tavhost::utf16ToUtf8(directory, path) || path.empty()) return 0;
    return chdir(path.c_str()) == 0 ? 1 : 0;
}

// Opens the name without reading it (no read permission needed, and a FIFO
// or device does not block) and accepts only a regular file: a directory
// or a FIFO is never a library to load.
HOSTAPI int32_t HostFileOpenTest(const SDChar* path) {
    std::string name;
    if (!tavhost::utf16ToUtf8(path, name) || name.empty()) return 0;
    int descriptor = open(name.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) return 0;
    struct stat status {};
    bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    close(descriptor);
    return regular ? 1 : 0;
}

}  // extern "C"
