// The dynamic loader's calls on provider libraries, each run unguarded with a
// note on stderr prepared beforehand for the fault that cannot be recovered,
// and under the loader lock, which fork waits for.
#include "registry/loader_calls.h"

#include <cstdio>

#include "registry/exception_guard.h"
#include "registry/fork_handlers.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {
namespace {

// The line written before the process ends, built before the loader runs:
// the fault handler may only copy it out.
constexpr size_t kNoteRoom = 1536;

template <size_t N>
void pathText(const SDChar* path, char (&text)[N]) {
    // UTF-16 to UTF-8, cut short rather than overflow; only for the note.
    size_t out = 0;
    for (size_t i = 0; path[i] != 0 && out + 4 < N; ++i) {
        uint32_t unit = path[i];
        if (unit >= 0xD800 && unit < 0xDC00 && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (path[++i] - 0xDC00);
        }
        if (unit < 0x80) {
            text[out++] = static_cast<char>(unit);
        } else if (unit < 0x800) {
            text[out++] = static_cast<char>(0xC0 | unit >> 6);
            text[out++] = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            text[out++] = static_cast<char>(0xE0 | unit >> 12);
            text[out++] = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text[out++] = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            text[out++] = static_cast<char>(0xF0 | unit >> 18);
            text[out++] = static_cast<char>(0x80 | (unit >> 12 & 0x3F));
            text[out++] = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text[out++] = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    text[out] = 0;
}

}  // namespace

void* openProviderLibrary(const SDChar* fullName) {
    char path[1024];
    pathText(fullName, path);
    char note[kNoteRoom];
    std::snprintf(note, sizeof note,
                  "tavsd: the provider %s failed while the dynamic loader ran its constructors; "
                  "this cannot be recovered from, the process ends\n",
                  path);
    struct Open {
        const SDChar* name;
        void* library;
    } open{fullName, nullptr};
    LoaderCall loading;
    runUnguarded(
        note,
        [](void* argument) {
            auto* call = static_cast<Open*>(argument);
            call->library = UTLoadLibraryNP(call->name, 0);
        },
        &open);
    return open.library;
}

void closeProviderLibrary(void* library) {
    char name[1024];
    if (HostLibraryName(library, name, sizeof name) == 0) std::snprintf(name, sizeof name, "(unnamed library)");
    char note[kNoteRoom];
    std::snprintf(note, sizeof note,
                  "tavsd: the provider %s failed while the dynamic loader ran its destructors; "
                  "this cannot be recovered from, the process ends\n",
                  name);
    LoaderCall releasing;
    runUnguarded(
        note, [](void* argument) { UTFreeLibraryNP(argument); }, library);
}

}  // namespace tavsd::internal
