// XML Schema patterns through the translation and PCRE2: each row a pattern,
// a text and whether it matches the whole text.
#include <gtest/gtest.h>

#include <string>

#include "regex_translation.h"
#include "simple_types.h"

// pcre2.h reads this macro while it is being included, so it has to be defined first. 16 makes a
// code unit two bytes wide, the size of the char16_t units in the rows' texts.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

using tavsd::xsd::compilePattern;
using tavsd::xsd::translateXsdRegex;

// The pattern stays in bytes, as translateXsdRegex takes it, while the text is UTF-16, as the
// matcher takes it. U+1F600 therefore fills two units of text, yet '.' has to take it as one
// character.
struct Row {
    const char* pattern;
    std::u16string text;
    bool matches;
};

// Translates, compiles and matches once, from the start of the text. The match gets no options, so
// "abc" against "xabc" can fail only if the translated pattern or its compilation ties the match
// to both ends of the text.
bool run(const char* pattern, const std::u16string& text) {
    auto translation = translateXsdRegex(pattern);
    EXPECT_TRUE(translation.ok) << pattern << ": " << translation.error;
    std::string message;
    // The compiled code belongs to the caller from here on and is freed below, after the one
    // match.
    pcre2_code_16* code = compilePattern(translation.pattern, message);
    EXPECT_NE(code, nullptr) << pattern << " -> " << translation.pattern << ": " << message;
    // EXPECT_NE records the failure and goes on, so a null code has to be turned away before the
    // match. The false returned cannot hide the problem in a row that expects false, because the
    // failure is already recorded.
    if (code == nullptr) return false;
    // There is room for one pair of offsets, that of the whole match. When a capturing group also
    // took part, PCRE2 returns 0 because the pairs do not fit, so a match is rc >= 0; no match and
    // errors are negative.
    pcre2_match_data_16* data = pcre2_match_data_create_16(1, nullptr);
    // The length is passed explicitly, so the empty text of the "(ab)*c?" row is matched as zero
    // units.
    int rc = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(text.data()), text.size(), 0, 0, data, nullptr);
    pcre2_match_data_free_16(data);
    pcre2_code_free_16(code);
    return rc >= 0;
}

TEST(RegexTranslation, MatchesAsXmlSchemaReadsIt) {
    const Row rows[] = {
        // Whole-text match, '^' and '$' literal.
        {"abc", u"abc", true},
        {"abc", u"xabc", false},
        {"abc", u"abcx", false},
        {"a|bc", u"bc", true},
        {"a|bc", u"abc", false},
        {"^a$", u"^a$", true},
        {"^a$", u"a", false},
        // '.' is anything but line ends.
        {"a.c", u"a\u00E9c", true},
        {"a.c", u"a\nc", false},
        {"a.c", u"a\rc", false},
        {"a.c", u"a\U0001F600c", true},
        // Quantifiers.
        {"a{2,3}", u"aaa", true},
        {"a{2,3}", u"aaaa", false},
        {"a{2,}", u"aaaaa", true},
        {"a{2}", u"a", false},
        {"(ab)+", u"ababab", true},
        {"(ab)*c?", u"", true},
        // Multi-character escapes.
        {"\\d+", u"0123", true},
        {"\\d", u"\u0663", true},  // ARABIC-INDIC DIGIT THREE is Nd
        {"\\d", u"x", false},
        {"\\D", u"x", true},
        {"\\s", u"\t", true},
        {"\\s", u"\u00A0", false},
        {"\\S", u"\u00A0", true},
        {"\\w", u"a", true},
        {"\\w", u"-", false},
        {"\\w", u" ", false},
        {"\\W", u"!", true},
        {"\\i\\c*", u"_a-b.c:d", true},
        {"\\i", u"-", false},
        {"\\I", u"-", true},
        {"\\c", u"\u00B7", true},
        {"\\C", u"\u00B7", false},
        // Categories and blocks.
        {"\\p{Lu}", u"A", true},
        {"\\p{Lu}", u"a", false},
        {"\\P{L}", u"1", true},
        {"\\p{IsBasicLatin}+", u"abc", true},
        {"\\p{IsBasicLatin}", u"\u00E9", false},
        {"\\p{IsGreek}", u"\u03B1", true},
        {"\\P{IsGreek}", u"\u03B1", false},
        // Classes: ranges, negation, escapes inside, '-' at the edges.
        {"[a-c]+", u"abcab", true},
        {"[a-c]", u"d", false},
        {"[^a-c]", u"d", true},
        {"[^a-c]", u"b", false},
        {"[\\d.]+", u"1.5", true},
        {"[-a]", u"-", true},
        {"[a-]", u"-", true},
        {"[\\-x]", u"-", true},
        {"[\\w-]+", u"a-b", true},
        {"[^\\w]", u"!", true},
        {"[^\\w]", u"a", false},
        {"[\\S]", u"x", true},
        {"[\\S]", u" ", false},
        // Subtraction, also nested and negated.
        {"[a-z-[aeiou]]+", u"bcd", true},
        {"[a-z-[aeiou]]", u"e", false},
        {"[a-z-[aeiou-[e]]]", u"e", true},
        {"[^a-z-[x]]", u"x", false},
        {"[^a-z-[x]]", u"1", true},
        {"[^a-z-[1]]", u"1", false},
        // Characters that are special to PCRE2 but not here.
        {"a#b", u"a#b", true},
        {"a b", u"a b", true},
        {"\\^\\.", u"^.", true},
        {"[$]", u"$", true},
        {"\\.\\*", u".*", true},
        // Real schemas' patterns.
        {"[0-9]{4}-[0-9]{2}", u"2024-01", true},
        {"[A-Z]{2}[0-9]{2}[A-Z0-9]{1,30}", u"DE89370400440532013000", true},
        {"\\p{L}[\\p{L}\\p{Nd}_-]*", u"\u00C9t\u00E9_1", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        // A row that fails does not end the loop, so one run reports the failing rows together,
        // and the trace names the pattern of each.
        EXPECT_EQ(run(row.pattern, row.text), row.matches);
    }
}

// A refusal must come from the translation itself, before PCRE2 sees a pattern, and must bring a
// reason with it. This holds for invalid patterns such as "(a" and also for valid ones past a
// limit of PCRE2, such as "a{70000}".
TEST(RegexTranslation, RefusesWhatItCannotTranslateExactly) {
    const char* refused[] = {
        "\\p{IsNoSuchBlock}",  // unknown block name
        "\\p{Xx}",             // unknown category
        "a{70000}",            // past PCRE2's repeat limit
        "(a",                  // not valid XML Schema
        "a)",
        "[a",
        "[]",
        "[z-a]",
        "a**",
        "\\q",
        "\\$",  // not an escape of XML Schema
        "[a-b-c]",
        "{1}",
    };
    for (const char* pattern : refused) {
        SCOPED_TRACE(pattern);
        auto translation = translateXsdRegex(pattern);
        // On a wrong acceptance the message shows what the pattern was translated to.
        EXPECT_FALSE(translation.ok) << translation.pattern;
        EXPECT_FALSE(translation.error.empty());
    }
}

}  // namespace
