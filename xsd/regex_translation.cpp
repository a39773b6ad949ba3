// The grammar is XML Schema 1.0's: branches of pieces, each an atom with an
// optional quantifier; atoms are characters, '.', escapes and character
// class expressions with negation and subtraction. Every single-character
// set becomes one PCRE2 expression that matches exactly one character:
// a bracket class where PCRE2 can say it, else an alternation of classes, a
// negation as a look-ahead before any character, and a subtraction A-[B] as
// (?!B)A.
#include "regex_translation.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tavsd::xsd {

namespace {

// Both ends of the range belong to the block. The name is what follows Is in the escape and must
// match exactly, case included.
struct Block {
    std::string_view name;
    uint32_t first;
    uint32_t last;
};

// The block names of XML Schema 1.0's block escapes (\p{IsName}).
constexpr Block kBlocks[] = {
    {"BasicLatin", 0x0000, 0x007F},
    {"Latin-1Supplement", 0x0080, 0x00FF},
    {"LatinExtended-A", 0x0100, 0x017F},
    {"LatinExtended-B", 0x0180, 0x024F},
    {"IPAExtensions", 0x0250, 0x02AF},
    {"SpacingModifierLetters", 0x02B0, 0x02FF},
    {"CombiningDiacriticalMarks", 0x0300, 0x036F},
    {"Greek", 0x0370, 0x03FF},
    {"Cyrillic", 0x0400, 0x04FF},
    {"Armenian", 0x0530, 0x058F},
    {"Hebrew", 0x0590, 0x05FF},
    {"Arabic", 0x0600, 0x06FF},
    {"Syriac", 0x0700, 0x074F},
    {"Thaana", 0x0780, 0x07BF},
    {"Devanagari", 0x0900, 0x097F},
    {"Bengali", 0x0980, 0x09FF},
    {"Gurmukhi", 0x0A00, 0x0A7F},
    {"Gujarati", 0x0A80, 0x0AFF},
    {"Oriya", 0x0B00, 0x0B7F},
    {"Tamil", 0x0B80, 0x0BFF},
    {"Telugu", 0x0C00, 0x0C7F},
    {"Kannada", 0x0C80, 0x0CFF},
    {"Malayalam", 0x0D00, 0x0D7F},
    {"Sinhala", 0x0D80, 0x0DFF},
    {"Thai", 0x0E00, 0x0E7F},
    {"Lao", 0x0E80, 0x0EFF},
    {"Tibetan", 0x0F00, 0x0FFF},
    {"Myanmar", 0x1000, 0x109F},
    {"Georgian", 0x10A0, 0x10FF},
    {"HangulJamo", 0x1100, 0x11FF},
    {"Ethiopic", 0x1200, 0x137F},
    {"Cherokee", 0x13A0, 0x13FF},
    {"UnifiedCanadianAboriginalSyllabics", 0x1400, 0x167F},
    {"Ogham", 0x1680, 0x169F},
    {"Runic", 0x16A0, 0x16FF},
    {"Khmer", 0x1780, 0x17FF},
    {"Mongolian", 0x1800, 0x18AF},
    {"LatinExtendedAdditional", 0x1E00, 0x1EFF},
    {"GreekExtended", 0x1F00, 0x1FFF},
    {"GeneralPunctuation", 0x2000, 0x206F},
    {"SuperscriptsandSubscripts", 0x2070, 0x209F},
    {"CurrencySymbols", 0x20A0, 0x20CF},
    {"CombiningMarksforSymbols", 0x20D0, 0x20FF},
    {"LetterlikeSymbols", 0x2100, 0x214F},
    {"NumberForms", 0x2150, 0x218F},
    {"Arrows", 0x2190, 0x21FF},
    {"MathematicalOperators", 0x2200, 0x22FF},
    {"MiscellaneousTechnical", 0x2300, 0x23FF},
    {"ControlPictures", 0x2400, 0x243F},
    {"OpticalCharacterRecognition", 0x2440, 0x245F},
    {"EnclosedAlphanumerics", 0x2460, 0x24FF},
    {"BoxDrawing", 0x2500, 0x257F},
    {"BlockElements", 0x2580, 0x259F},
    {"GeometricShapes", 0x25A0, 0x25FF},
    {"MiscellaneousSymbols", 0x2600, 0x26FF},
    {"Dingbats", 0x2700, 0x27BF},
    {"BraillePatterns", 0x2800, 0x28FF},
    {"CJKRadicalsSupplement", 0x2E80, 0x2EFF},
    {"KangxiRadicals", 0x2F00, 0x2FDF},
    {"IdeographicDescriptionCharacters", 0x2FF0, 0x2FFF},
    {"CJKSymbolsandPunctuation", 0x3000, 0x303F},
    {"Hiragana", 0x3040, 0x309F},
    {"Katakana", 0x30A0, 0x30FF},
    {"Bopomofo", 0x3100, 0x312F},
    {"HangulCompatibilityJamo", 0x3130, 0x318F},
    {"Kanbun", 0x3190, 0x319F},
    {"BopomofoExtended", 0x31A0, 0x31BF},
    {"EnclosedCJKLettersandMonths", 0x3200, 0x32FF},
    {"CJKCompatibility", 0x3300, 0x33FF},
    {"CJKUnifiedIdeographsExtensionA", 0x3400, 0x4DB5},
    {"CJKUnifiedIdeographs", 0x4E00, 0x9FFF},
    {"YiSyllables", 0xA000, 0xA48F},
    {"YiRadicals", 0xA490, 0xA4CF},
    {"HangulSyllables", 0xAC00, 0xD7A3},
    {"PrivateUse", 0xE000, 0xF8FF},
    {"CJKCompatibilityIdeographs", 0xF900, 0xFAFF},
    {"AlphabeticPresentationForms", 0xFB00, 0xFB4F},
    {"ArabicPresentationForms-A", 0xFB50, 0xFDFF},
    {"CombiningHalfMarks", 0xFE20, 0xFE2F},
    {"CJKCompatibilityForms", 0xFE30, 0xFE4F},
    {"SmallFormVariants", 0xFE50, 0xFE6F},
    {"ArabicPresentationForms-B", 0xFE70, 0xFEFE},
    {"HalfwidthandFullwidthForms", 0xFF00, 0xFFEF},
    {"OldItalic", 0x10300, 0x1032F},
    {"Gothic", 0x10330, 0x1034F},
    {"Deseret", 0x10400, 0x1044F},
    {"ByzantineMusicalSymbols", 0x1D000, 0x1D0FF},
    {"MusicalSymbols", 0x1D100, 0x1D1FF},
    {"MathematicalAlphanumericSymbols", 0x1D400, 0x1D7FF},
    {"CJKUnifiedIdeographsExtensionB", 0x20000, 0x2A6D6},
    {"CJKCompatibilityIdeographsSupplement", 0x2F800, 0x2FA1F},
    {"Tags", 0xE0000, 0xE007F},
};

// The general categories of \p{..}; PCRE2 knows each by the same name.
constexpr std::string_view kCategories[] = {"L",  "Lu", "Ll", "Lt", "Lm", "Lo", "M",  "Mn", "Mc", "Me", "N",  "Nd",
                                            "Nl", "No", "P",  "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Z",  "Zs",
                                            "Zl", "Zp", "S",  "Sm", "Sc", "Sk", "So", "C",  "Cc", "Cf", "Co", "Cn"};

// XML name characters (the ranges of XML 1.0 fifth edition), as PCRE2 class
// items.
constexpr std::string_view kNameStartItems =
    ":A-Z_a-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{2FF}\\x{370}-\\x{37D}\\x{37F}-\\x{1FFF}"
    "\\x{200C}-\\x{200D}\\x{2070}-\\x{218F}\\x{2C00}-\\x{2FEF}\\x{3001}-\\x{D7FF}\\x{F900}-\\x{FDCF}"
    "\\x{FDF0}-\\x{FFFD}\\x{10000}-\\x{EFFFF}";
// Appended directly after kNameStartItems inside the same brackets, so its '-' is escaped to keep
// it from forming a range.
constexpr std::string_view kNameExtraItems = "\\-.0-9\\x{B7}\\x{300}-\\x{36F}\\x{203F}-\\x{2040}";

// PCRE2's largest repeat count.
constexpr uint32_t kMaxCount = 65535;

// Letters and digits stand for themselves and everything else becomes a hex escape, so no
// character of the source can act as PCRE2 syntax: '.' gives \x{2E}. The result can be used both
// inside and outside brackets. Even eight hex digits need only 13 bytes with the terminator, so
// the buffer holds any value.
std::string codePoint(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, char(c));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\x{%X}", c);
    return buffer;
}

// One single-character set: class items PCRE2 can hold in brackets, plus
// whole expressions that each match one character (for the complements).
struct CharSet {
    // Kept without the surrounding brackets, so further items can simply be appended and a '^' put
    // in front later.
    std::string items;
    std::vector<std::string> others;

    // Joins both kinds into an expression that still matches exactly one character. For [a\S] the
    // item a and the complement of white space become (?:[a]|[^\x{20}\t\n\r]). The outer group
    // keeps the '|' from reaching beyond the set. An empty set gives (?!), which never matches.
    std::string expression() const {
        if (others.empty()) return items.empty() ? "(?!)" : "[" + items + "]";
        std::string alternatives;
        if (!items.empty()) alternatives = "[" + items + "]";
        for (const std::string& other : others) {
            if (!alternatives.empty()) alternatives += "|";
            alternatives += other;
        }
        return "(?:" + alternatives + ")";
    }
    // With only items, a '^' in the brackets is enough. An alternation cannot be negated that way,
    // so a look-ahead first rejects the set's characters and then one character of any kind is
    // consumed. (?s:.) is used because a plain dot would leave out newlines.
    std::string complement() const {
        if (others.empty()) return items.empty() ? "(?s:.)" : "[^" + items + "]";
        return "(?:(?!" + expression() + ")(?s:.))";
    }
};

// A recursive descent parser with a single cursor, writing PCRE2 text as it reads. Each reading
// method starts at position_, moves it past what it consumed, and returns false once fail has a
// message; callers must then return false at once. The cursor and the error are never reset, so
// one object serves one run.
class Translator {
public:
    explicit Translator(std::string_view text) : text_(text) {}

    RegexTranslation run() {
        RegexTranslation result;
        std::string body;
        if (!regExp(body, 0)) {
            result.error = error_;
            return result;
        }
        // regExp succeeds only at the end of the text or in front of a ')', because it consumes
        // every '|' itself. At the top level no group is open, so anything left over is a stray
        // ')'.
        if (position_ != text_.size()) {
            result.error = "unbalanced ')' at offset " + std::to_string(position_);
            return result;
        }
        result.ok = true;
        // The group holds a top-level '|' together when something is put before or after the
        // pattern: a|b becomes (?:a|b). An empty source gives (?:), which matches the empty
        // string.
        result.pattern = "(?:" + body + ")";
        return result;
    }

private:
    // A view only, so the pattern's characters must stay alive while the object is in use.
    std::string_view text_;
    // Offset in bytes, not characters, of the next unread byte; error messages report this offset.
    size_t position_ = 0;
    std::string error_;

    // Keeps only the first message, which comes from the innermost method and is the most exact.
    // For {70000}, number reports the limit, and the later complaint by quantifier is dropped. It
    // returns false so that callers can fail in a single statement.
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message) + " at offset " + std::to_string(position_);
        return false;
    }
    bool atEnd() const { return position_ >= text_.size(); }
    // Must not be called at the end. The cast keeps bytes from 0x80 up positive where char is
    // signed.
    uint32_t peekByte() const { return static_cast<unsigned char>(text_[position_]); }

    // One UTF-8 character.
    bool next(uint32_t& c) {
        if (atEnd()) return fail("pattern ends early");
        uint32_t lead = peekByte();
        // The lead byte gives the length, and the mask below removes its length bits. For E2 82 AC
        // the length is 3 and the mask 0x0F, leaving 2; adding six bits from each following byte
        // gives 0x82 and then 0x20AC.
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (position_ + length > text_.size()) return fail("broken UTF-8");
        c = length == 1 ? lead : lead & (0xFFu >> (length + 1));
        for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text_[position_ + i]) & 0x3Fu);
        position_ += length;
        return true;
    }

    bool regExp(std::string& out, uint32_t depth) {
        // Bounds the recursion through branch and atom, and with it the stack a deeply nested
        // pattern can use. The top level is 0, so 64 nested groups pass and a 65th fails.
        if (depth > 64) return fail("groups nested too deeply");
        if (!branch(out, depth)) return false;
        while (!atEnd() && text_[position_] == '|') {
            ++position_;
            out += "|";
            // A branch may be empty, so a| is accepted and its second alternative matches the
            // empty string.
            if (!branch(out, depth)) return false;
        }
        return true;
    }

    bool branch(std::string& out, uint32_t depth) {
        while (!atEnd() && text_[position_] != '|' && text_[position_] != ')') {
            // Each piece gets its own string because quantifier wraps it, and that must not take
            // in the pieces already written to out.
            std::string piece;
            if (!atom(piece, depth)) return false;
            if (!quantifier(piece)) return false;
            out += piece;
        }
        return true;
    }

    // Rewrites piece in place, or leaves it alone when no quantifier follows. Only one is read: in
    // a+? or a++ the second sign goes to atom, which rejects it. So PCRE2's lazy and possessive
    // forms, which XML Schema does not have, cannot arise by accident.
    bool quantifier(std::string& piece) {
        if (atEnd()) return true;
        char q = text_[position_];
        if (q == '?' || q == '*' || q == '+') {
            ++position_;
            piece = "(?:" + piece + ")" + q;
            return true;
        }
        if (q != '{') return true;
        ++position_;
        uint32_t low = 0;
        // The lower bound is required, so {,5} fails here.
        if (!number(low)) return fail("a count must start with a number");
        std::string count = "{" + std::to_string(low);
        if (!atEnd() && text_[position_] == ',') {
            ++position_;
            count += ",";
            // Without an upper bound the comma stays in place: x{2,} becomes (?:x){2,}, while x{2}
            // repeats exactly twice.
            if (!atEnd() && text_[position_] != '}') {
                uint32_t high = 0;
                if (!number(high)) return fail("bad count");
                if (high < low) return fail("a count's upper bound is below its lower bound");
                count += std::to_string(high);
            }
        }
        if (atEnd() || text_[position_] != '}') return fail("unclosed count");
        ++position_;
        piece = "(?:" + piece + ")" + count + "}";
        return true;
    }

    bool number(uint32_t& value) {
        size_t start = position_;
        uint64_t n = 0;
        while (!atEnd() && text_[position_] >= '0' && text_[position_] <= '9') {
            n = n * 10 + uint64_t(text_[position_] - '0');
            // Tested after each digit, so n never goes above 655359 and cannot overflow however
            // many digits follow.
            if (n > kMaxCount) return fail("a count above " + std::to_string(kMaxCount) + " cannot be translated");
            ++position_;
        }
        value = static_cast<uint32_t>(n);
        // False when there was no digit at all. No message is recorded in that case, so the caller
        // supplies one.
        return position_ > start;
    }

    // branch calls this only with a character left that is neither '|' nor ')'. Each success moves
    // the cursor, so the loop in branch always comes to an end.
    bool atom(std::string& out, uint32_t depth) {
        char c = text_[position_];
        switch (c) {
            case '(': {
                ++position_;
                std::string inner;
                if (!regExp(inner, depth + 1)) return false;
                if (atEnd() || text_[position_] != ')') return fail("unclosed '('");
                ++position_;
                // Groups are written as non-capturing, since XML Schema patterns have no
                // back-references that would need their numbers.
                out = "(?:" + inner + ")";
                return true;
            }
            case '[': {
                ++position_;
                std::string expression;
                if (!classExpression(expression, depth)) return false;
                out = expression;
                return true;
            }
            case '.':
                ++position_;
                // Spelled out as a class because PCRE2's own dot depends on its newline setting
                // and its dot-all option, while here exactly \n and \r are left out.
                out = "[^\\n\\r]";
                return true;
            case '\\': {
                CharSet set;
                bool single = false;
                uint32_t ch = 0;
                if (!escape(set, single, ch)) return false;
                // Outside a class the set holds just this one escape, so it can be turned into an
                // expression at once.
                out = single ? codePoint(ch) : set.expression();
                return true;
            }
            case '?':
            case '*':
            case '+':
            case '{':
            case '}':
            case ']': return fail(std::string("'") + c + "' cannot stand here");
            // Also takes characters that are special to PCRE2 but ordinary in XML Schema: '^' and
            // '$' become \x{5E} and \x{24} and so match themselves instead of anchoring.
            default: {
                uint32_t ch = 0;
                if (!next(ch)) return false;
                out = codePoint(ch);
                return true;
            }
        }
    }

    // After '\': a single-character escape (single = true, ch set) or a
    // multi-character one (added to set).
    bool escape(CharSet& set, bool& single, uint32_t& ch) {
        // Entered with the cursor on the backslash. A multi-character escape is appended to set,
        // which may already hold other members of a class, so nothing in it may be cleared.
        ++position_;
        if (atEnd()) return fail("pattern ends after '\\'");
        char c = text_[position_++];
        single = false;
        switch (c) {
            case 'n':
                single = true;
                ch = '\n';
                return true;
            case 'r':
                single = true;
                ch = '\r';
                return true;
            case 't':
                single = true;
                ch = '\t';
                return true;
            case '\\':
            case '|':
            case '.':
            case '?':
            case '*':
            case '+':
            case '(':
            case ')':
            case '{':
            case '}':
            case '-':
            case '[':
            case ']':
            case '^':
                single = true;
                ch = static_cast<unsigned char>(c);
                return true;
            case 's': set.items += "\\x{20}\\t\\n\\r"; return true;
            // Brackets cannot hold another negated bracket class, so this complement goes to
            // others as a complete expression. \I, \C and \w do the same, while \D fits among the
            // items because PCRE2 has \P{Nd} for it.
            case 'S': set.others.push_back("[^\\x{20}\\t\\n\\r]"); return true;
            case 'i': set.items += kNameStartItems; return true;
            case 'I': set.others.push_back("[^" + std::string(kNameStartItems) + "]"); return true;
            case 'c': set.items += std::string(kNameStartItems) + std::string(kNameExtraItems); return true;
            case 'C':
                set.others.push_back("[^" + std::string(kNameStartItems) + std::string(kNameExtraItems) + "]");
                return true;
            case 'd': set.items += "\\p{Nd}"; return true;
            case 'D': set.items += "\\P{Nd}"; return true;
            case 'w': set.others.push_back("[^\\p{P}\\p{Z}\\p{C}]"); return true;
            case 'W': set.items += "\\p{P}\\p{Z}\\p{C}"; return true;
            case 'p':
            case 'P': return property(set, c == 'P');
            default: return fail(std::string("unknown escape '\\") + c + "'");
        }
    }

    // Entered with the cursor just after the p or P. It is moved past the '}' before the name is
    // looked up, so an unknown name is reported with the offset after the escape.
    bool property(CharSet& set, bool negated) {
        if (atEnd() || text_[position_] != '{') return fail("'\\p' needs '{'");
        size_t close = text_.find('}', position_);
        if (close == std::string_view::npos) return fail("unclosed '\\p{'");
        std::string_view name = text_.substr(position_ + 1, close - position_ - 1);
        position_ = close + 1;
        // The prefix separates blocks from categories, as no entry of kCategories starts with Is.
        if (name.substr(0, 2) == "Is") {
            std::string_view blockName = name.substr(2);
            for (const Block& block : kBlocks) {
                if (block.name == blockName) {
                    std::string range = codePoint(block.first) + "-" + codePoint(block.last);
                    // A range has no negated form inside brackets, so \P{IsGreek} becomes the
                    // separate expression [^\x{370}-\x{3FF}], while \p{IsGreek} adds only the
                    // range.
                    if (negated) {
                        set.others.push_back("[^" + range + "]");
                    } else {
                        set.items += range;
                    }
                    return true;
                }
            }
            return fail("the block escape '\\p{" + std::string(name) + "}' cannot be translated");
        }
        for (std::string_view category : kCategories) {
            if (category == name) {
                set.items += (negated ? "\\P{" : "\\p{") + std::string(name) + "}";
                return true;
            }
        }
        return fail("unknown character category '" + std::string(name) + "'");
    }

    // After '['; reads up to and including the matching ']'.
    bool classExpression(std::string& out, uint32_t depth) {
        // Counts on from the depth of the enclosing group, so groups and nested subtractions draw
        // on the same limit.
        if (depth > 64) return fail("classes nested too deeply");
        bool negated = false;
        // Only a '^' directly after '[' negates; a later one, as in [a^], is an ordinary
        // character.
        if (!atEnd() && text_[position_] == '^') {
            negated = true;
            ++position_;
        }
        CharSet set;
        bool first = true;
        std::string subtraction;
        for (;;) {
            if (atEnd()) return fail("unclosed '['");
            char c = text_[position_];
            if (c == ']') {
                // first is still true when nothing has been read, so both [] and [^] end up here.
                if (first) return fail("empty character class");
                ++position_;
                break;
            }
            // The '-[' must be recognised before the '-' and '[' tests below, which would reject
            // it. In [a-z-[aeiou]] the nested call reads through the inner ']', and the outer one
            // must follow immediately, because a subtraction comes last in its class.
            if (c == '-' && position_ + 1 < text_.size() && text_[position_ + 1] == '[') {
                if (first) return fail("a subtraction needs a class before it");
                position_ += 2;
                if (!classExpression(subtraction, depth + 1)) return false;
                if (atEnd() || text_[position_] != ']') return fail("a subtraction must end its class");
                ++position_;
                break;
            }
            if (c == '[') return fail("'[' must be escaped inside a class");
            uint32_t low = 0;
            if (c == '\\') {
                bool single = false;
                if (!escape(set, single, low)) return false;
                if (!single) {
                    first = false;
                    // Skips the range test, as a set of characters cannot begin a range. In [\d-z]
                    // the '-' therefore comes round as the next member and is rejected, while
                    // [\d-] is accepted because there the '-' is last.
                    continue;
                }
            } else if (c == '-' && !first && !(position_ + 1 < text_.size() && text_[position_ + 1] == ']')) {
                return fail("'-' must be escaped here");
            } else {
                if (!next(low)) return false;
            }
            first = false;
            // A range low-high, unless the '-' ends the class or starts a subtraction.
            if (position_ + 1 < text_.size() && text_[position_] == '-' && text_[position_ + 1] != ']' &&
                text_[position_ + 1] != '[') {
                // The look-ahead above has shown that a byte follows the '-', so reading
                // text_[position_] next stays within bounds.
                ++position_;
                uint32_t high = 0;
                if (text_[position_] == '\\') {
                    // escape needs a set to write into, but only its single character is used:
                    // [!-\]] is a range, [a-\d] an error.
                    CharSet ignored;
                    bool single = false;
                    if (!escape(ignored, single, high)) return false;
                    if (!single) return fail("a range cannot end with a multi-character escape");
                } else if (!next(high)) {
                    return false;
                }
                // Equal ends are allowed, so [a-a] means just a.
                if (high < low) return fail("a range ends before it starts");
                set.items += codePoint(low) + "-" + codePoint(high);
            } else {
                set.items += codePoint(low);
            }
        }
        std::string expression = negated ? set.complement() : set.expression();
        // Negation is applied before the subtraction, so [^a-z-[0-9]] becomes (?:(?![0-9])[^a-z]):
        // any character outside a-z that is not a digit from 0 to 9. A nested class never yields
        // an empty expression, so an empty subtraction means that there was none.
        out = subtraction.empty() ? expression : "(?:(?!" + subtraction + ")" + expression + ")";
        return true;
    }
};

}  // namespace

// Each call builds its own Translator, so calls share no parsing state and xsdPattern is read only
// until the call returns.
RegexTranslation translateXsdRegex(std::string_view xsdPattern) { return Translator(xsdPattern).run(); }

}  // namespace tavsd::xsd
