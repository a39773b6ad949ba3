// The real-number conversion on arbitrary UTF-16 text against strtod in the
// "C" locale on the text narrowed to bytes (a unit above 0xFF becomes 0xFF,
// and the whole text counts), and the float and double parsers built on it:
// every reading of the table (which may decline) and the parsers at every
// level give the plain reading's value bits, the text at each alignment of
// a unit in a 32-byte block with garbage after it.
#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "datatypes/converters.h"
#include "datatypes/real_parsers.h"
#include "fuzz_support.h"
#include "reading_paths.h"
#include "tavsd/tavsd.h"

namespace {

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

double reference(const SDChar* first, size_t count) {
    std::string narrow(count, '\0');
    for (size_t i = 0; i < count; ++i) narrow[i] = static_cast<char>(first[i] > 0xFF ? 0xFF : first[i]);
    return strtod_l(narrow.c_str(), nullptr, cLocale());
}

// The same bits: sign of zero and the payload of "nan(...)" included.
bool sameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The real parsers' readings against their plain twins, with the text at each
// place of a 32-byte block.
void checkReadings(const fuzz::Utf16Text& input) {
    static constexpr fuzz::ScalarKind kKinds[] = {
        {tavsd::internal::Family::realDouble, tavsd::internal::parseDouble, tavsd::internal::parseDouble_plain, 8},
        {tavsd::internal::Family::realFloat, tavsd::internal::parseFloat, tavsd::internal::parseFloat_plain, 4}};
    fuzz::checkScalarPathsAtEveryPlace(input, kKinds, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    const double expected = reference(input.text(), input.length());

    const double real = tavsd::internal::parseReal(input.text());
    FUZZ_CHECK(sameReal(real, expected));

    double asDouble = -1.0;
    FUZZ_CHECK(SDDoubleFromString(input.text(), &asDouble) == SD_OK);
    FUZZ_CHECK(sameReal(asDouble, expected));

    float asFloat = -1.0f;
    FUZZ_CHECK(SDFloatFromString(input.text(), &asFloat) == SD_OK);
    FUZZ_CHECK(sameReal(static_cast<double>(asFloat), static_cast<double>(static_cast<float>(expected))));

    // The span form on a piece equals the conversion of a copy of the piece.
    const size_t n = input.length();
    const size_t first = n == 0 ? 0 : input[n - 1] % (n + 1);
    const size_t last = first + (n == 0 ? 0 : input[0] % (n - first + 1));
    FUZZ_CHECK(sameReal(tavsd::internal::parseRealSpan(input.text() + first, input.text() + last),
                        reference(input.text() + first, last - first)));

    checkReadings(input);
    return 0;
}
