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

void checkReadings(const fuzz::Utf16Text& input) {
    struct Kind {
        tavsd::internal::Family family;
        tavsd::internal::Reading parse;
        tavsd::internal::Reading plain;
        size_t size;
    };
    static constexpr Kind kKinds[] = {
        {tavsd::internal::Family::realDouble, tavsd::internal::parseDouble, tavsd::internal::parseDouble_plain, 8},
        {tavsd::internal::Family::realFloat, tavsd::internal::parseFloat, tavsd::internal::parseFloat_plain, 4}};
    const size_t n = input.length();
    // Room for the text at offset 15, its terminator and a block of garbage.
    const size_t units = (n + 15 + 1 + 16 + 15) / 16 * 16;
    std::unique_ptr<SDChar[]> area(new SDChar[units + 16]);
    auto* aligned = reinterpret_cast<SDChar*>((reinterpret_cast<uintptr_t>(area.get()) + 31) & ~uintptr_t{31});
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t i = 0; i < units; ++i) aligned[i] = n == 0 ? u'7' : input[(i + offset) % n];
        std::memcpy(aligned + offset, input.text(), n * sizeof(SDChar));
        aligned[offset + n] = 0;
        for (const Kind& kind : kKinds) {
            unsigned char plain[8];
            std::memset(plain, 0x5A, sizeof plain);
            const SDResult expected = kind.plain(aligned + offset, plain);
            fuzz::forEachReadingPath(kind.family, kind.parse, [&](tavsd::internal::Reading read, bool mayDecline) {
                unsigned char fast[8];
                std::memset(fast, 0xA5, sizeof fast);
                const SDResult result = read(aligned + offset, fast);
                if (mayDecline && result == tavsd::internal::kDeclined) return;
                FUZZ_CHECK(result == expected);
                FUZZ_CHECK(std::memcmp(fast, plain, kind.size) == 0);
            });
        }
    }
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
