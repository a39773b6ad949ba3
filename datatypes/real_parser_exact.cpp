#include "datatypes/real_parser_exact.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace tavsd::real_parser {
namespace {

// One "C" locale for the whole process, made on first use; the process
// locale stays whatever the host set.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

char narrow(SDChar unit) { return static_cast<char>(unit <= 0xFF ? unit : 0xFF); }

double convertNarrowed(const char* bytes) {
    const locale_t locale = cLocale();
    if (locale != static_cast<locale_t>(nullptr)) return strtod_l(bytes, nullptr, locale);
    // Only reachable when the C library cannot even describe its own "C"
    // locale; the process locale is the best that is left.
    return std::strtod(bytes, nullptr);
}

}  // namespace

double exactConversion(const SDChar* first, const SDChar* last) {
    size_t length = 0;
    while ((last == nullptr || first + length != last) && first[length] != 0) ++length;

    constexpr size_t stackRoom = 256;
    char stackBytes[stackRoom];
    char* bytes = stackBytes;
    if (length >= stackRoom) {
        bytes = static_cast<char*>(std::malloc(length + 1));
        if (bytes == nullptr) {
            bytes = stackBytes;
            length = stackRoom - 1;
        }
    }
    for (size_t i = 0; i < length; ++i) bytes[i] = narrow(first[i]);
    bytes[length] = 0;
    const double result = convertNarrowed(bytes);
    if (bytes != stackBytes) std::free(bytes);
    return result;
}

}  // namespace tavsd::real_parser
