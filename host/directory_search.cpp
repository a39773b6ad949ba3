// Directory search: the names of one directory that match a shell glob, in
// ascending byte order so that every file system gives the same order. The
// names are read whole when the search starts. A name that is not valid
// UTF-8 cannot be told at the UTF-16 interface and is passed over.
//
// Matching is a shell's (glob_match.h), by characters of UTF-8, whatever
// the process locale, and with no locale data needed.
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "glob_match.h"
#include "tavsd/tavhost.h"
#include "text_encoding.h"

namespace {

struct Search {
    std::vector<std::string> names;
    size_t next = 0;
};

bool deliver(Search& search, HostFindData* data) {
    while (search.next < search.names.size()) {
        const std::string& name = search.names[search.next++];
        if (HostUtf8ToUtf16(name.data(), name.size(), data->fileName, HOST_PATH_ROOM, nullptr) >= 0) return true;
    }
    return false;
}

// The matching names of `directory`, sorted; false when it cannot be read.
bool matchingNames(const std::string& directory, const std::string& glob, std::vector<std::string>& names) {
    std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(directory.c_str()), closedir);
    if (stream == nullptr) return false;
    while (const dirent* entry = readdir(stream.get())) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        uint32_t point;
        bool valid = true;
        size_t length = strlen(name);
        for (size_t i = 0; i < length && valid;) {
            size_t taken = tavhost::decodeUtf8(reinterpret_cast<const unsigned char*>(name) + i, length - i, point);
            valid = taken != 0;
            i += taken;
        }
        if (valid && tavhost::globMatches(glob, std::string_view(name, length))) names.emplace_back(name, length);
    }
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace

extern "C" {

HOSTAPI void* HostFindFirstFile(const SDChar* pattern, HostFindData* data) {
    try {
        std::string text;
        if (!tavhost::utf16ToUtf8(pattern, text)) return HOST_INVALID_SEARCH;
        size_t slash = text.rfind('/');
        // Only a directory that is named is searched, never the current one.
        if (slash == std::string::npos) return HOST_INVALID_SEARCH;
        auto search = std::make_unique<Search>();
        if (!matchingNames(text.substr(0, slash + 1), text.substr(slash + 1), search->names))
            return HOST_INVALID_SEARCH;
        if (!deliver(*search, data)) return HOST_INVALID_SEARCH;
        return search.release();
    } catch (const std::bad_alloc&) {
        return HOST_INVALID_SEARCH;
    }
}

HOSTAPI int32_t HostFindNextFile(void* search, HostFindData* data) {
    if (search == HOST_INVALID_SEARCH) return 0;
    return deliver(*static_cast<Search*>(search), data) ? 1 : 0;
}

HOSTAPI int32_t HostFindClose(void* search) {
    if (search == HOST_INVALID_SEARCH) return 0;
    delete static_cast<Search*>(search);
    return 1;
}

}  // extern "C"
