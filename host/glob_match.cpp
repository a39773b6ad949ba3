#include "glob_match.h"

#include <cstdint>

#include "text_encoding.h"

namespace tavhost {
namespace {

// One character at `at`: its code point and byte count. A byte that does not
// start well-formed UTF-8 stands for itself.
struct Character {
    uint32_t point;
    size_t size;
};

// Whether characters are read as UTF-8 or as single bytes.
enum class Reading { Utf8, Bytes };

Character characterAt(std::string_view text, size_t at, Reading reading) {
    if (reading == Reading::Bytes) return {static_cast<unsigned char>(text[at]), 1};
    uint32_t point = 0;
    const size_t taken = decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, point);
    if (taken == 0) return {static_cast<unsigned char>(text[at]), 1};
    return {point, taken};
}

struct CharacterClass {
    const char* name;
    bool (*holds)(uint32_t point);
};

bool inRange(uint32_t point, uint32_t low, uint32_t high) { return point >= low && point <= high; }
bool isUpper(uint32_t c) { return inRange(c, 'A', 'Z'); }
bool isLower(uint32_t c) { return inRange(c, 'a', 'z'); }
bool isDigit(uint32_t c) { return inRange(c, '0', '9'); }
bool isAlpha(uint32_t c) { return isUpper(c) || isLower(c); }
bool isPrint(uint32_t c) { return inRange(c, 0x20, 0x7E); }
bool isGraph(uint32_t c) { return inRange(c, 0x21, 0x7E); }

constexpr CharacterClass CharacterClasses[] = {
    {"alnum", [](uint32_t c) { return isAlpha(c) || isDigit(c); }},
    {"alpha", isAlpha},
    {"blank", [](uint32_t c) { return c == ' ' || c == '\t'; }},
    {"cntrl", [](uint32_t c) { return c < 0x20 || c == 0x7F; }},
    {"digit", isDigit},
    {"graph", isGraph},
    {"lower", isLower},
    {"print", isPrint},
    {"punct", [](uint32_t c) { return isGraph(c) && !isAlpha(c) && !isDigit(c); }},
    {"space", [](uint32_t c) { return c == ' ' || inRange(c, '\t', '\r'); }},
    {"upper", isUpper},
    {"xdigit", [](uint32_t c) { return isDigit(c) || inRange(c, 'a', 'f') || inRange(c, 'A', 'F'); }},
};

enum class SetResult { Matched, Unmatched, NotASet, Invalid };

// One element of a set: a single character, or a class.
struct SetElement {
    bool isClass = false;
    const CharacterClass* characterClass = nullptr;
    uint32_t point = 0;
};

// Reads "[:name:]", "[=c=]" or "[.c.]" at `at` (which is on the '['), or one
// plain (possibly escaped) character. Returns false when a bracketed form is
// malformed and the whole pattern can match nothing.
bool readSetElement(std::string_view pattern, size_t& at, SetElement& element, Reading reading) {
    if (pattern[at] == '[' && at + 1 < pattern.size()) {
        const char kind = pattern[at + 1];
        if (kind == ':' || kind == '=' || kind == '.') {
            const char closing[3] = {kind, ']', 0};
            const size_t close = pattern.find(closing, at + 2);
            if (close == std::string_view::npos) {
                // No closing form: '[' is an ordinary character of the set.
                element.point = '[';
                at += 1;
                return true;
            }
            const std::string_view inner = pattern.substr(at + 2, close - at - 2);
            at = close + 2;
            if (kind == ':') {
                for (const CharacterClass& known : CharacterClasses) {
                    if (inner == known.name) {
                        element.isClass = true;
                        element.characterClass = &known;
                        return true;
                    }
                }
                return false;
            }
            if (inner.empty()) return false;
            const Character single = characterAt(inner, 0, reading);
            if (single.size != inner.size()) return false;
            element.point = single.point;
            return true;
        }
    }
    if (pattern[at] == '\\' && at + 1 < pattern.size()) ++at;
    const Character plain = characterAt(pattern, at, reading);
    element.point = plain.point;
    at += plain.size;
    return true;
}

// Matches the set that opens at pattern[at] == '[' against `point`; on a
// match or a miss `at` moves past the closing ']'.
SetResult matchSet(std::string_view pattern, size_t& at, uint32_t point, Reading reading) {
    size_t cursor = at + 1;
    bool negated = false;
    if (cursor < pattern.size() && (pattern[cursor] == '!' || pattern[cursor] == '^')) {
        negated = true;
        ++cursor;
    }
    bool matched = false;
    bool first = true;
    for (;;) {
        if (cursor >= pattern.size()) return SetResult::NotASet;
        if (pattern[cursor] == ']' && !first) break;
        first = false;
        SetElement low;
        if (!readSetElement(pattern, cursor, low, reading)) return SetResult::Invalid;
        if (low.isClass) {
            matched = matched || low.characterClass->holds(point);
            continue;
        }
        // A range "a-z"; a '-' before the closing ']' is an ordinary character.
        if (cursor + 1 < pattern.size() && pattern[cursor] == '-' && pattern[cursor + 1] != ']') {
            size_t afterDash = cursor + 1;
            SetElement high;
            if (!readSetElement(pattern, afterDash, high, reading)) return SetResult::Invalid;
            if (high.isClass) return SetResult::Invalid;
            cursor = afterDash;
            matched = matched || (point >= low.point && point <= high.point);
            continue;
        }
        matched = matched || point == low.point;
    }
    at = cursor + 1;
    return matched != negated ? SetResult::Matched : SetResult::Unmatched;
}

// A later '*' makes the choices of earlier ones irrelevant, so only the
// latest '*' is gone back to: at most pattern length times name length steps.
bool match(std::string_view pattern, std::string_view name, Reading reading) {
    size_t p = 0, n = 0;
    size_t starPattern = std::string_view::npos, starName = 0;
    auto retry = [&] {
        if (starPattern == std::string_view::npos || starName >= name.size()) return false;
        starName += characterAt(name, starName, reading).size;
        p = starPattern;
        n = starName;
        return true;
    };
    while (n < name.size() || p < pattern.size()) {
        if (p < pattern.size()) {
            const bool leadingPeriod = n == 0 && n < name.size() && name[0] == '.';
            const char token = pattern[p];
            if (token == '*') {
                if (leadingPeriod) return false;
                while (p < pattern.size() && pattern[p] == '*') ++p;
                starPattern = p;
                starName = n;
                continue;
            }
            if (n < name.size()) {
                const Character here = characterAt(name, n, reading);
                if (token == '?') {
                    if (!leadingPeriod) {
                        ++p;
                        n += here.size;
                        continue;
                    }
                } else if (token == '[') {
                    size_t after = p;
                    const SetResult set =
                        leadingPeriod ? SetResult::Unmatched : matchSet(pattern, after, here.point, reading);
                    if (set == SetResult::Invalid) return false;
                    if (set == SetResult::Matched) {
                        p = after;
                        n += here.size;
                        continue;
                    }
                    if (set == SetResult::NotASet && here.point == '[') {
                        ++p;
                        n += here.size;
                        continue;
                    }
                } else {
                    size_t literal = p;
                    if (token == '\\') {
                        if (++literal >= pattern.size()) return false;  // a trailing backslash matches nothing
                    }
                    const Character wanted = characterAt(pattern, literal, reading);
                    if (wanted.point == here.point) {
                        p = literal + wanted.size;
                        n += here.size;
                        continue;
                    }
                }
            } else if (token == '\\' && p + 1 >= pattern.size()) {
                return false;
            }
        }
        if (!retry()) return false;
    }
    return true;
}

}  // namespace

// As the C library's fnmatch in a UTF-8 locale: a name matches by characters
// or, failing that, by bytes.
bool globMatches(std::string_view pattern, std::string_view name) {
    return match(pattern, name, Reading::Utf8) || match(pattern, name, Reading::Bytes);
}

}  // namespace tavhost
