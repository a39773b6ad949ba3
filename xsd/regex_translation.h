// XML Schema regular expressions to PCRE2 patterns. The translation is exact
// for every form it accepts; a form it cannot translate (an unknown block
// name, a surrogate block, a count past PCRE2's limit) or a pattern that is
// not a valid XML Schema expression gives an error message instead.
#ifndef TAVSD_XSD_REGEX_TRANSLATION_H
#define TAVSD_XSD_REGEX_TRANSLATION_H

#include <string>
#include <string_view>

namespace tavsd::xsd {

struct RegexTranslation {
    bool ok = false;
    std::string pattern;  // PCRE2 syntax, ASCII only (other characters as \x{...}); match it anchored at both ends
    std::string error;    // why not, when !ok
};

// xsdPattern is UTF-8.
RegexTranslation translateXsdRegex(std::string_view xsdPattern);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_REGEX_TRANSLATION_H
