// Library loading over the dynamic loader. Each library is opened with every
// symbol bound at once (a provider with a missing symbol fails here, not at
// its first call) and with its symbols kept to itself, so that providers
// exporting the same entry-point names do not see each other's.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tavsd/tavhost.h"
#include "text_encoding.h"

namespace {

// The message of the latest UTLoadLibraryNP on this thread; empty after a
// success.
thread_local char lastLoadError[1024];

void rememberLoadError(const char* message) {
    snprintf(lastLoadError, sizeof lastLoadError, "%s", message != nullptr ? message : "unknown loader error");
}

}  // namespace

extern "C" {

HOSTAPI void* UTLoadLibraryNP(const SDChar* path, uint32_t /*flags*/) {
    std::string name;
    if (!tavhost::utf16ToUtf8(path, name)) {
        rememberLoadError("the library path is not valid UTF-16");
        return nullptr;
    }
    if (name.empty()) {
        // dlopen would hand back the main program for an empty name.
        rememberLoadError("the library path is empty");
        return nullptr;
    }
    dlerror();
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        rememberLoadError(dlerror());
    } else {
        lastLoadError[0] = 0;
    }
    return library;
}

HOSTAPI int32_t UTFreeLibraryNP(void* library) {
    if (library == nullptr) return -1;
    return dlclose(library) == 0 ? 0 : -1;
}

// A null library would make dlsym search the whole process.
HOSTAPI void* SNGetProcAddress(void* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return dlsym(library, name);
}

HOSTAPI const char* HostLastLoadError(void) { return lastLoadError; }

// The loader's own record of the library; the caller's reference keeps it
// alive, and the loader's lock orders it with the dlclose that frees it later
// in another thread, which ThreadSanitizer cannot see: the copy is left out
// of its view.
__attribute__((no_sanitize("thread"))) HOSTAPI int32_t HostLibraryName(void* library, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = 0;
    link_map* map = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return 0;
    uint32_t length = 0;
    while (map->l_name[length] != 0 && length + 1 < size) {
        buffer[length] = map->l_name[length];
        ++length;
    }
    buffer[length] = 0;
    return 1;
}

}  // extern "C"
