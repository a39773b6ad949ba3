/*
 * Judges UTF-8 text against the name forms of XML. The public functions trim the outer spaces,
 * then isNameForm() decodes one character after another with next() and tests it against the range
 * tables; its two flags turn that single walk into NCName, Name or NMTOKEN. A QName is checked as
 * two NCNames, and an IDREFS list item by item. Nothing is kept between calls, and the complaints
 * are fixed strings that no caller has to free.
 */
#include "name_forms.h"

#include <algorithm>
#include <cstdint>

namespace sdtool {

namespace {

struct Range {
    char32_t first, last;
};

// NameStartChar without ':'; the ASCII letters and '_' are tested apart.
constexpr Range kStartRanges[] = {
    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},   {0x37F, 0x1FFF},  {0x200C, 0x200D},
    {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};
// What NameChar adds beyond NameStartChar (and '-', '.', digits).
constexpr Range kMoreRanges[] = {{0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};

template <size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) {
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

bool isStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || inRanges(kStartRanges, c);
}

bool isNameChar(char32_t c) {
    return isStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || inRanges(kMoreRanges, c);
}

// The next character of valid UTF-8 (the document parser has checked it).
char32_t next(std::string_view text, size_t& pos) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(pos);
    // The lead byte alone decides the length, so pos must stand at the start of a character.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character cut off by the end of the text uses up the rest and gives 0, which no range
    // holds, so the name is refused.
    if (pos + length > text.size()) {
        pos = text.size();
        return 0;
    }
    // The shift keeps the lead's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the loop
    // makes 3 << 6 | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) c = (c << 6) | (byte(pos + i) & 0x3F);
    pos += length;
    return c;
}

constexpr std::string_view kSpaces = " \t\n\r";

std::string_view collapsed(std::string_view text) {
    size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// A name of NameChars, starting with a NameStartChar unless `anyStart`;
// ':' counts as a name character only when `colon` allows it.
bool isNameForm(std::string_view text, bool colon, bool anyStart) {
    if (text.empty()) return false;
    size_t pos = 0;
    // The loop header clears the flag even after the continue for ':', so with colons allowed ":1"
    // passes: the digit is no longer first.
    for (bool first = true; pos < text.size(); first = false) {
        char32_t c = next(text, pos);
        if (c == ':') {
            if (!colon) return false;
            continue;
        }
        if (!(first && !anyStart ? isStart(c) : isNameChar(c))) return false;
    }
    return true;
}

}  // namespace

bool isNCName(std::string_view text) { return isNameForm(collapsed(text), false, false); }

const char* nameFormNote(uint32_t code, std::string_view text) {
    std::string_view name = collapsed(text);
    switch (code) {
        case 29: {
            // Only the first colon splits the text. In "a:b:c" the second part is "b:c", which
            // fails because colons are off, and "a:" fails on its empty second part.
            size_t colon = name.find(':');
            bool valid = colon == std::string_view::npos ? isNameForm(name, false, false)
                                                         : isNameForm(name.substr(0, colon), false, false) &&
                                                               isNameForm(name.substr(colon + 1), false, false);
            return valid ? nullptr : "not a valid xs:QName form";
        }
        case 35: return isNameForm(name, true, false) ? nullptr : "not a valid xs:Name form";
        case 36: return isNameForm(name, false, false) ? nullptr : "not a valid xs:NCName form";
        case 37: return isNameForm(name, true, true) ? nullptr : "not a valid xs:NMTOKEN form";
        case 53: return isNameForm(name, false, false) ? nullptr : "not a valid xs:ENTITY form";
        default: return nullptr;
    }
}

const char* nameReferenceComplaint(uint32_t code, std::string_view text) {
    if (code != 57) return isNCName(text) ? nullptr : "not a valid xs:NCName form, which an ID or IDREF must have";
    size_t count = 0;
    for (size_t pos = text.find_first_not_of(kSpaces); pos != std::string_view::npos;
         pos = text.find_first_not_of(kSpaces, pos)) {
        // The last item has no space after it; the search then gives npos, which min() turns into
        // the end of the text.
        size_t end = std::min(text.find_first_of(kSpaces, pos), text.size());
        if (!isNCName(text.substr(pos, end - pos))) return "an item is not a valid xs:NCName form (xs:IDREFS)";
        ++count;
        pos = end;
    }
    return count > 0 ? nullptr : "empty: xs:IDREFS needs one name or more";
}

}  // namespace sdtool
