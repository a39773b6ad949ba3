#include "source_excerpt.h"

#include <unistd.h>

#include <string_view>

#include "text.h"

namespace sdtool {

namespace {

bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// From `at`, `reach` characters back, or to the line's start or `begin`.
const char* backward(const char* begin, const char* at, size_t reach, bool& cut) {
    const char* p = at;
    size_t characters = 0;
    while (p > begin && p[-1] != '\n') {
        if (characters == reach) {
            cut = true;
            return p;
        }
        --p;
        while (p > begin && continues(*p)) --p;
        ++characters;
    }
    return p;
}

// From `at`, `reach` characters on (or to the line's end or `end`).
const char* forward(const char* at, const char* end, size_t reach, bool& cut) {
    const char* p = at;
    size_t characters = 0;
    while (p < end && *p != '\n' && *p != '\r') {
        if (!continues(*p) && characters++ == reach) {
            cut = true;
            return p;
        }
        ++p;
    }
    return p;
}

}  // namespace

std::string sourceExcerpt(const char* begin, const char* end, const char* at, bool beginStartsInput) {
    if (begin == nullptr || at < begin || at > end) return {};
    bool cutBefore = false, cutAfter = false;
    const char* from = backward(begin, at, kExcerptReach, cutBefore);
    // The line starts before the bytes at hand.
    if (from == begin && !beginStartsInput) cutBefore = true;
    const char* to = forward(at, end, kExcerptReach, cutAfter);
    std::string_view shown(from, static_cast<size_t>(to - from));
    std::u16string units;
    size_t badOffset = 0;
    if (!shown.empty() && !decodeUtf8(shown, units, badOffset)) return {};
    for (char c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return {};
    }
    std::string excerpt = "  ";
    std::string caret = "  ";
    if (cutBefore) {
        excerpt += "...";
        caret += "   ";
    }
    excerpt += shown;
    if (cutAfter) excerpt += "...";
    // Tabs stay tabs under the text, so that the caret lines up.
    for (const char* p = from; p < at; ++p) {
        if (*p == '\t')
            caret += '\t';
        else if (!continues(*p))
            caret += ' ';
    }
    return excerpt + "\n" + caret + "^\n";
}

bool showSource(SourceLines choice, bool json, int fd) {
    if (json || choice == SourceLines::Never) return false;
    return choice == SourceLines::Always || isatty(fd) == 1;
}

}  // namespace sdtool
