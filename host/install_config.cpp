// The host's configuration: the install directory and the provider file-name
// pattern. Both come from the environment, read with secure_getenv on every
// call so that a set-user-id program ignores them; otherwise from defaults.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tavsd/tavhost.h"
#include "text_encoding.h"

namespace {

constexpr const char* InstallDirVariable = "TAVSD_INSTALL_DIR";
constexpr const char* PatternVariable = "TAVSD_PROVIDER_PATTERN";
constexpr const char* DefaultPattern = "libsd*.so";
// Beside libtavhost.so, in the folder that holds it.
constexpr const char* DefaultProviderFolder = "tavsd/providers/";

const char* nonEmptyVariable(const char* name) {
    const char* value = secure_getenv(name);
    return value != nullptr && value[0] != 0 ? value : nullptr;
}

// The folder that holds this library, with a trailing '/'.
bool HostLibraryFolder(std::string& folder) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SNGetTechDir), &info) == 0 || info.dli_fname == nullptr) return false;
    folder = info.dli_fname;
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return false;
    folder.resize(slash + 1);
    return true;
}

// A relative setting is taken from the current directory of the moment, so
// that every name built from the directory reported is absolute.
bool absolute(std::string& path) {
    if (path.front() == '/') return true;
    char* current = getcwd(nullptr, 0);
    if (current == nullptr) return false;
    std::string joined = current;
    free(current);
    if (joined.back() != '/') joined.push_back('/');
    path = joined + path;
    return true;
}

bool installDirectory(std::string& directory) {
    try {
        if (const char* configured = nonEmptyVariable(InstallDirVariable)) {
            directory = configured;
        } else {
            if (!HostLibraryFolder(directory)) return false;
            directory += DefaultProviderFolder;
        }
        if (!absolute(directory)) return false;
        if (directory.back() != '/') directory.push_back('/');
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

extern "C" {

// A directory that does not fit, or cannot be told, gives an empty text and a
// nonzero result: a shortened path would name another directory.
HOSTAPI int32_t SNGetTechDir(SDChar* buffer, uint32_t size) {
    std::string directory;
    if (!installDirectory(directory)) {
        if (size > 0) buffer[0] = 0;
        return -1;
    }
    return HostUtf8ToUtf16(directory.data(), directory.size(), buffer, size, nullptr) < 0 ? -1 : 0;
}

// A text that does not fit gives an empty text and a nonzero result: a
// shortened pattern would match other files. An unknown id does the same.
HOSTAPI int32_t UTGetString(uint32_t id, char* buffer, uint32_t size, uint32_t /*flags*/) {
    if (size == 0) return -1;
    buffer[0] = 0;
    if (id != HOST_STRING_PROVIDER_PATTERN) return -1;
    const char* pattern = nonEmptyVariable(PatternVariable);
    if (pattern == nullptr) pattern = DefaultPattern;
    size_t length = strlen(pattern);
    if (length + 1 > size) return -1;
    memcpy(buffer, pattern, length + 1);
    return 0;
}

}  // extern "C"
