// XML Schema patterns through the translation into PCRE2: the input's first
// line is the pattern (UTF-8), the rest the text it is matched against. Every
// pattern the translation accepts must compile, and its match must end.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "regex_translation.h"
#include "simple_types.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string_view pattern = input.substr(0, newline);
    std::string_view rest = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    // The reader hands over XML characters only (expat checks them); ASCII
    // ones are enough to reach every branch of the translation.
    for (size_t i = 0; i < pattern.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\r')) return 0;
    }
    tavsd::xsd::RegexTranslation translation = tavsd::xsd::translateXsdRegex(pattern);
    if (!translation.ok) {
        FUZZ_CHECK(!translation.error.empty());
        return 0;
    }
    std::string message;
    pcre2_code_16* code = tavsd::xsd::compilePattern(translation.pattern, message);
    // An accepted translation compiles, unless counts make the compiled
    // pattern larger than PCRE2 takes (the reader reports that too).
    FUZZ_CHECK(code != nullptr || message == "regular expression is too large");
    if (code == nullptr) return 0;
    std::u16string text(rest.begin(), rest.end());
    pcre2_match_data_16* match = pcre2_match_data_create_16(1, nullptr);
    pcre2_match_context_16* context = pcre2_match_context_create_16(nullptr);
    pcre2_set_match_limit_16(context, 100000);
    pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(text.data()), text.size(), 0, 0, match, context);
    pcre2_match_context_free_16(context);
    pcre2_match_data_free_16(match);
    pcre2_code_free_16(code);
    return 0;
}
