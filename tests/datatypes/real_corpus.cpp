/*
 * Builds number texts from a fixed list and from a seeded random engine, then derives damaged
 * variants from a sample of them. The stages of realCorpus share one Generator, whose helpers draw
 * from its engine and append to its list. Adding, removing or moving a draw therefore changes the
 * random texts that follow it. narrowForReference turns a finished text into the bytes a
 * byte-based conversion can read.
 */
#include "real_corpus.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

#include "test_text.h"

namespace parser_test {
namespace {

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double. That takes at most 24 characters and no terminator is written, so the returned end marks
// the length.
std::string shortest(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The output must stay below 2048 characters: snprintf returns the full length even when it
// truncates, and that length is used to copy from the buffer. The longest request here, 900
// significant digits, fits.
std::string printed(const char* format, auto... values) {
    char buffer[2048];
    const int length = std::snprintf(buffer, sizeof buffer, format, values...);
    return std::string(buffer, static_cast<size_t>(length));
}

struct Generator {
    std::mt19937_64 random{20261222};
    std::vector<std::u16string> texts;

    // The bound must not be zero. Results run from 0 to bound - 1.
    uint64_t below(uint64_t bound) { return random() % bound; }
    double anyFinite() {
        // Random bits spread the values over all exponents instead of crowding them near one
        // magnitude. Infinities and NaNs, one exponent pattern in 2048, are drawn again.
        for (;;) {
            const double value = std::bit_cast<double>(random());
            if (std::isfinite(value)) return value;
        }
    }
    std::string digits(size_t count) {
        std::string result;
        for (size_t i = 0; i < count; ++i) result.push_back(static_cast<char>('0' + below(10)));
        return result;
    }
    void add(const std::string& bytes) { texts.push_back(support::widen(bytes)); }

    // The exact decimal text of the point halfway between a double and the
    // next one up, and its neighbours one unit in the last digit away.
    void addHalfway(double low) {
        const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
        // The largest finite double has no finite neighbour above it, so it adds nothing.
        if (!std::isfinite(high)) return;
        const long double middle = (static_cast<long double>(low) + high) / 2;  // exact: 64-bit mantissa
        // 900 significant digits are more than a halfway point between doubles can need, so
        // nothing is rounded, and %g drops the trailing zeros. For low = 1.0 the text is
        // 1.00000000000000011102230246251565404236316680908203125.
        const std::string exact = printed("%.900Lg", middle);
        add(exact);
        std::string above = exact, below = exact;
        const size_t e = exact.find('e');
        const size_t lastDigit = (e == std::string::npos ? exact.size() : e) - 1;
        // Changing one character works only without a carry or borrow: '9' would become ':' and
        // '0' would become '/'. In the example for 1.0 the final 5 gives neighbours ending in 6
        // and 4.
        if (exact[lastDigit] != '0' && exact[lastDigit] != '9') {
            ++above[lastDigit];
            --below[lastDigit];
            add(above);
            add(below);
        }
        // A nonzero digit far beyond the halfway point's own digits tips it.
        std::string tipped = exact;
        const bool hasPoint = exact.find('.') != std::string::npos;
        // The insertion goes before any exponent. An integer halfway point has no point yet and
        // gets one first, since bare zeros would multiply it instead of extending its fraction.
        tipped.insert(lastDigit + 1, (hasPoint ? "" : ".") + std::string(900, '0') + "1");
        add(tipped);
    }
};

// Many rows come in pairs around a limit: the texts ending in 053e308 and 054e308 lie on either
// side of the point where rounding overflows to infinity. The literals "\x85" and "\xa0" are split
// from the "1" after them because a hexadecimal escape would swallow that digit.
const char* const fixedTexts[] = {
    "",
    "1.5",
    " 1.5",
    "1.5abc",
    "abc",
    ".",
    "-.",
    "+.5",
    "-.5e1",
    "5.",
    "-0",
    "+0",
    "-0.0e99",
    "0e5",
    "-0e",
    "1e",
    "1e+",
    "1e-",
    "1E5",
    "1e+5",
    "1e-5",
    "1e0005",
    ".e1",
    "-",
    "+",
    "+-1",
    "--1",
    "\t\n\v\f\r 42",
    "\x85"
    "1",
    "\xa0"
    "1",
    "0x",
    "-0x",
    "0X",
    "0x.",
    "0x.p1",
    "0xp1",
    "0x1",
    "0X1P-3",
    "0x.8",
    "0x1.8p1",
    "-0x1.fffffffffffffp1023",
    "0x1.fffffffffffff8p1023",
    "0x1p-1074",
    "0x1p-1075",
    "0x1.00000000000008p-1074",
    "0x1.0000000000001p-1075",
    "0x0.0000000000001p-1022",
    "0xg",
    "0x1g",
    "0x1p",
    "0x1p+",
    "0x1pz",
    "0x123456789abcdef0123456789p-50",
    "0x8000000000000008p0",
    "0x8000000000000008.1p0",
    "inf",
    "INF",
    "-Inf",
    "infinity",
    "-INFINITY",
    "infinit",
    "infinityx",
    "in",
    "i",
    "+inf",
    "nan",
    "NAN",
    "-nan",
    "NaN(",
    "nan(",
    "nan()",
    "nan(1",
    "nan(0x1f)",
    "-nan(123)",
    "nan(abc)",
    "nan(08)",
    "nan(07)",
    "nan(0x)",
    "nan(0xg)",
    "nan(_)",
    "nan(99999999999999999999999)",
    "nan(18446744073709551615)",
    "nan(18446744073709551616)",
    "nan(0xfffffffffffff)",
    "nan(0x8000000000000)",
    "nan(a b)",
    "nan(1)x",
    "na",
    "n",
    "1e-400",
    "-1e500",
    "1e99999999999999999999",
    "0.0e99999999999999999999",
    "0e-99999999999999999999",
    "1e-99999999999999999999",
    "1e308",
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.797693134862315807937289714053e308",
    "1.797693134862315807937289714054e308",
    "1e309",
    "2.2250738585072014e-308",
    "2.2250738585072011e-308",
    "4.9406564584124654e-324",
    "2.4703282292062327e-324",
    "2.4703282292062328e-324",
    "1e-324",
    "3e-324",
    "7.4109846876186982e-324",
    "9007199254740993",
    "9007199254740992.5",
    "9007199254740993.0000000000001",
    "123456789012345678901234567890",
    "0.000000000000000000000000000000000000000000001",
    "00000000000000000000000000000000000001.5",
    "1000000000000000000000000000000000000000000000000000000000000000000000",  // 70 digits
    "1.00000000000000011102230246251565404236316680908203125",                 // halfway above 1
    "1.00000000000000011102230246251565404236316680908203124",
    "1.00000000000000011102230246251565404236316680908203126",
    "7.2057594037927933e16",
    "8.98846567431158e307",
    "1e23",
    "8.589973e9",
    "1e22",
    "1e-22",
    "4503599627370496.5",
    "4503599627370497.5",
    "1090544144181609348835077142190",
    "2e-323",
    "1e-320",
};

}  // namespace

std::string narrowForReference(const std::u16string& text) {
    std::string bytes;
    // Keeping only the low byte would turn 0x0131 into the digit '1' and 0x0100 into a terminator.
    // One byte per unit also keeps positions equal in both forms.
    for (const char16_t unit : text) bytes.push_back(static_cast<char>(unit <= 0xFF ? unit : 0xFF));
    return bytes;
}

std::vector<std::u16string> realCorpus() {
    Generator g;
    for (const char* text : fixedTexts) g.add(text);

    for (int i = 0; i < 1500; ++i) {  // shortest round-trip texts, and other printings
        const double value = g.anyFinite();
        g.add(shortest(value));
        if (i % 3 == 0) g.add(printed("%.17g", value));
        // The precision runs from 0 to 24 digits after the point, so some texts are coarser than
        // the value and others longer than it needs.
        if (i % 5 == 0) g.add(printed("%.*e", static_cast<int>(g.below(25)), value));
        if (i % 7 == 0) g.add(printed("%a", value));
        if (i % 7 == 1) g.add(printed("%.3A", value));
    }
    for (int i = 0; i < 400; ++i) {  // subnormals
        // The mask keeps the 52 fraction bits and clears sign and exponent, which leaves a
        // positive subnormal or zero.
        const double value = std::bit_cast<double>(g.random() & ((uint64_t{1} << 52) - 1));
        g.add(shortest(value));
        if (i % 4 == 0) g.add(printed("%a", value));
    }
    for (int i = 0; i < 1000; ++i) {  // decimal literals of every shape
        std::string text = g.digits(1 + g.below(i < 900 ? 22 : 40));
        // The position may be before the first digit or after the last, giving forms such as ".12"
        // and "12.".
        if (g.below(3) != 0) text.insert(g.below(text.size() + 1), ".");
        if (g.below(2) == 0) {
            text += g.below(2) ? "e" : "E";
            const uint64_t sign = g.below(3);
            if (sign == 1) text += "-";
            if (sign == 2) text += "+";
            // One exponent in four is drawn from 0 to 399, far enough to overflow or underflow;
            // the others stay below 30.
            text += std::to_string(g.below(g.below(4) == 0 ? 400 : 30));
        }
        if (g.below(4) == 0) text.insert(0, "-");
        g.add(text);
    }
    // Shifting out 12 bits clears sign and exponent, so every third halfway point starts from a
    // subnormal or zero.
    for (int i = 0; i < 300; ++i) g.addHalfway(i % 3 == 0 ? std::bit_cast<double>(g.random() >> 12) : g.anyFinite());
    // The last value is the double just below the largest one, so its upper neighbour is still
    // finite.
    for (double value : {1.0, 0.1, 1e22, 1e23, 2.0, 1e300, 5e-324, 2.2250738585072014e-308, 1.7976931348623155e308}) {
        g.addHalfway(std::fabs(value));
    }
    for (int i = 0; i < 60; ++i) {  // very long texts
        std::string text = g.digits(64 + g.below(g.below(3) == 0 ? 1200 : 100));
        text.insert(g.below(text.size()), ".");
        if (i % 3 == 0) text += "e-" + std::to_string(g.below(700));
        if (i % 5 == 0) text = "0." + std::string(g.below(400), '0') + text;
        g.add(text);
    }
    for (int i = 0; i < 60; ++i) {  // long hexadecimal texts
        std::string text = "0x" + g.digits(1 + g.below(60));
        // The point lands after the "0x" prefix and before the last digit: "0x7" can only become
        // "0x.7".
        text.insert(2 + g.below(text.size() - 2), ".");
        // The cast comes before the subtraction because an unsigned result would wrap. Exponents
        // run from -1100 to 1099, past both ends of the double range.
        text += "p" + std::to_string(static_cast<int64_t>(g.below(2200)) - 1100);
        g.add(text);
    }

    // Variants of a sample: leading blanks, junk suffixes, and units above
    // 0xFF (an Arabic-Indic digit, a fullwidth point, a unit whose low byte
    // is a digit or a point).
    const char16_t foreign[] = {0x0661, 0xFF0E, 0x0131, 0x012E, 0x0165, 0x0100, 0xFFFF};
    // Some endings leave an exponent without digits, and some, such as ".", may join the number
    // instead of ending it.
    const std::string junk[] = {"x", " 1", "e", "e+", "p3", ".", "..5", "(", "-1", "\xff", "\x80"};
    // The size is taken before the loop appends, so variants are not made from other variants.
    const size_t sample = g.texts.size();
    for (size_t i = 0; i < sample; i += 3) {
        // A copy leaves the original text in the corpus beside its variant.
        std::u16string text = g.texts[i];
        switch (g.below(4)) {
            case 0: text = support::widen(std::string(1 + g.below(3), " \t\n"[g.below(3)])) + text; break;
            case 1: text += support::widen(junk[g.below(std::size(junk))]); break;
            case 2: text.insert(g.below(text.size() + 1), 1, foreign[g.below(std::size(foreign))]); break;
            default: text.insert(0, 1, foreign[g.below(std::size(foreign))]); break;
        }
        g.texts.push_back(text);
    }
    return g.texts;
}

}  // namespace parser_test
