/*
 * Holds the text-to-real conversions to exact results. A corpus loop compares them with strtod,
 * and two tests share it, one under the process's own locale and one under a comma locale, so both
 * demand the same bits. Hand-picked texts then fix where a number ends, what non-finite and
 * out-of-range texts give, and how a double narrows to float. The last test calls no conversion:
 * it rebuilds powers of five with a small big-number type and checks the parser's table of powers
 * of ten against them.
 */
#include <locale.h>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/real_parser_powers.h"
#include "parser_test_support.h"
#include "real_corpus.h"

namespace {

using parser_test::expectParses;
using parser_test::narrowForReference;
using parser_test::widen;

double referenceValue(const std::u16string& text) {
    // strtod follows the process locale, which one test switches to a decimal comma, so the
    // reference goes through strtod_l with a locale object of its own. It is created on the first
    // call and kept for the whole run.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(narrowForReference(text).c_str(), nullptr, cLocale);
}

// The whole corpus, each text in a buffer of exactly its size (so that a
// read past the terminator or past the span shows under AddressSanitizer),
// compared bit for bit with strtod in the "C" locale: the conversion, its
// span form, and the double parser at the level in force with its fast
// readings.
void expectCorpusMatchesReference() {
    int mismatches = 0;
    for (const std::u16string& text : parser_test::realCorpus()) {
        // Comparing bits tells -0.0 from 0.0 and lets identical NaNs match; comparing doubles with
        // == would do neither.
        const uint64_t expected = std::bit_cast<uint64_t>(referenceValue(text));

        std::unique_ptr<SDChar[]> terminated(new SDChar[text.size() + 1]);
        std::copy(text.begin(), text.end(), terminated.get());
        terminated[text.size()] = 0;
        const uint64_t whole = std::bit_cast<uint64_t>(tavsd::internal::parseReal(terminated.get()));

        // No terminator here, so the span form has only its end pointer to stop it.
        std::unique_ptr<SDChar[]> piece(new SDChar[text.size()]);
        std::copy(text.begin(), text.end(), piece.get());
        const uint64_t span =
            std::bit_cast<uint64_t>(tavsd::internal::parseRealSpan(piece.get(), piece.get() + text.size()));

        double parsed = 0;
        EXPECT_EQ(SDDoubleFromString(terminated.get(), &parsed), SD_OK);
        const uint64_t converter = std::bit_cast<uint64_t>(parsed);

        if (whole != expected || span != expected || converter != expected) {
            ADD_FAILURE() << support::quoted(text) << ": expected " << std::hex << expected << ", whole " << whole
                          << ", span " << span << ", parser " << converter;
            // ADD_FAILURE does not end the loop, so without this limit a broad failure would print
            // a line for every text of the corpus.
            if (++mismatches == 20) return;
        }
    }
}

TEST(RealParser, MatchesStrtodInTheCLocale) { expectCorpusMatchesReference(); }

// The process locale has a decimal comma; the conversion still reads a point.
// Puts the process locale back however the test ends.
struct LocaleRestorer {
    // A null locale name only queries. The answer is copied into a string because a later
    // setlocale may overwrite the storage it points to.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    ~LocaleRestorer() { std::setlocale(LC_ALL, previous.c_str()); }
};

TEST(RealParser, IgnoresTheProcessLocale) {
    const LocaleRestorer restorer;
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (localedef -i de_DE -f UTF-8 de_DE.UTF-8 makes it)";
    }
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);  // the locale really is in force
    double value = 0;
    EXPECT_EQ(SDDoubleFromString(u"1.5", &value), SD_OK);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(SDDoubleFromString(u"1,5", &value), SD_OK);
    EXPECT_EQ(value, 1.0);
    // The comma has to end a long number too: these 30 digits are more than a 64-bit integer can
    // hold.
    EXPECT_EQ(SDDoubleFromString(u"123456789012345678901234567890,5", &value), SD_OK);
    EXPECT_EQ(value, 123456789012345678901234567890.0);
    expectCorpusMatchesReference();
}

TEST(RealParser, DoubleTable) {
    const auto parses = [](std::u16string_view text, double value) {
        expectParses<double>(SDDoubleFromString, text, value);
    };
    parses(u"1.5", 1.5);
    parses(u" 1.5", 1.5);
    parses(u"1.5abc", 1.5);
    parses(u"abc", 0.0);
    parses(u"", 0.0);
    parses(u"-2.5e-3", -0.0025);
    // The exponent after p is a power of two: 1 * 2^4 = 16.
    parses(u"0x1p4", 16.0);
    parses(u"\u0661", 0.0);                         // a digit of another script is no digit
    parses(u"12\u06613", 12.0);                     // and ends the number
    parses(u"1\u012e5", 1.0);                       // a unit whose low byte is "." is no point
    parses(u"1" + std::u16string(69, u'0'), 1e69);  // all 70 digits count
    // Eighty zeros after the point put the 1 in the 81st decimal place.
    parses(u"0." + std::u16string(80, u'0') + u"1", 1e-81);
}

TEST(RealParser, NonFiniteForms) {
    double value = 0;
    EXPECT_EQ(SDDoubleFromString(u"-Infinity", &value), SD_OK);
    EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
    // Overflow is no error: 1e400 is past the largest double, about 1.8e308, and gives infinity
    // with SD_OK.
    EXPECT_EQ(SDDoubleFromString(u"1e400", &value), SD_OK);
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
    EXPECT_EQ(SDDoubleFromString(u"nan(0x5)", &value), SD_OK);
    // The number in parentheses becomes the NaN payload: the quiet NaN 0x7FF8000000000000 with 5
    // in its low bits.
    EXPECT_EQ(std::bit_cast<uint64_t>(value), 0x7FF8000000000005u);
    EXPECT_EQ(SDDoubleFromString(u"-nan", &value), SD_OK);
    EXPECT_TRUE(std::isnan(value) && std::signbit(value));
}

TEST(RealParser, FloatIsTheDoubleNarrowed) {
    const auto parses = [](std::u16string_view text, float value) {
        expectParses<float>(SDFloatFromString, text, value);
    };
    parses(u"0.1", static_cast<float>(0.1));
    // An ordinary double, but past the largest float, about 3.4e38, so it is the narrowing that
    // yields infinity.
    parses(u"1e39", std::numeric_limits<float>::infinity());
    parses(u"-1e39", -std::numeric_limits<float>::infinity());
    // The smallest float is about 1.4e-45. 1e-46 is less than half of it and rounds to zero, while
    // 1e-45 is more than half and rounds up to it.
    parses(u"1e-46", 0.0f);
    parses(u"1e-45", std::numeric_limits<float>::denorm_min());
    parses(u"xyz", 0.0f);
    // Rounded twice, through the double: 1 + 2^-24 + 2^-54 is nearer to
    // 1 + 2^-23 than to 1, but its double is the tie 1 + 2^-24, which goes
    // to the even 1.
    parses(u"1.00000005960464477539062500000000005551115123125783", 1.0f);
}

TEST(RealParser, SpanStopsAtItsEnd) {
    const std::u16string text = u"12.5e3Z";
    EXPECT_EQ(tavsd::internal::parseRealSpan(text.data(), text.data() + 4), 12.5);
    EXPECT_EQ(tavsd::internal::parseRealSpan(text.data(), text.data() + 5), 12.5);  // a dangling "e"
    EXPECT_EQ(tavsd::internal::parseRealSpan(text.data(), text.data() + 6), 12500.0);
    EXPECT_EQ(tavsd::internal::parseRealSpan(text.data(), text.data()), 0.0);
    // The span is ".5": a number may start at its point, with no digit before it.
    EXPECT_EQ(tavsd::internal::parseRealSpan(text.data() + 2, text.data() + 4), 0.5);
    // A zero unit inside the span ends the number as well, so the 9 behind it is not read.
    const SDChar withZero[] = {u'4', 0, u'9'};
    EXPECT_EQ(tavsd::internal::parseRealSpan(withZero, withZero + 3), 4.0);
}

// ---- The table of powers of ten behind the Eisel-Lemire step -------------

// Just enough unsigned big-number arithmetic to check the table exactly.
struct Big {
    std::vector<uint32_t> limbs;  // least significant first

    // Makes two limbs even for a small value, and products add more zero limbs on top. The limb
    // count therefore says nothing about size; bitLength, bit and compare work with leading zeros
    // present.
    static Big of(uint64_t value) { return Big{{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)}}; }
    Big times(const Big& other) const {
        std::vector<uint64_t> sum(limbs.size() + other.limbs.size() + 1, 0);
        for (size_t i = 0; i < limbs.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < other.limbs.size(); ++j) {
                // Cannot overflow: with every term at its largest, (2^32 - 1) + (2^32 - 1)^2 +
                // (2^32 - 1) is exactly 2^64 - 1. This relies on sum[i + j] being cut back to 32
                // bits on the next line.
                const uint64_t part = sum[i + j] + uint64_t{limbs[i]} * other.limbs[j] + carry;
                sum[i + j] = part & 0xFFFFFFFFu;
                carry = part >> 32;
            }
            sum[i + other.limbs.size()] += carry;
        }
        Big result;
        for (const uint64_t limb : sum) result.limbs.push_back(static_cast<uint32_t>(limb));
        return result;
    }
    Big plus(const Big& other) const {
        Big result;
        uint64_t carry = 0;
        for (size_t i = 0; i < std::max(limbs.size(), other.limbs.size()) || carry; ++i) {
            // One limb is widened before the addition so that the carry survives: 0xFFFFFFFF twice
            // plus a carry of 1 is 0x1FFFFFFFF, of which the low half is stored and the 1 moves
            // up.
            carry += (i < limbs.size() ? limbs[i] : 0) + uint64_t{i < other.limbs.size() ? other.limbs[i] : 0u};
            result.limbs.push_back(static_cast<uint32_t>(carry));
            carry >>= 32;
        }
        return result;
    }
    int bitLength() const {
        for (size_t i = limbs.size(); i-- > 0;) {
            // For 125 the highest nonzero limb is limb 0 with 25 leading zeros, so the length is 0
            // + 32 - 25 = 7.
            if (limbs[i] != 0) return static_cast<int>(32 * i) + 32 - std::countl_zero(limbs[i]);
        }
        return 0;
    }
    bool bit(int index) const {
        const size_t limb = static_cast<size_t>(index) / 32;
        // Bits past the top limb read as 0, which lets compare walk two numbers of different
        // lengths from the longer one's top bit.
        return limb < limbs.size() && (limbs[limb] >> (index % 32) & 1) != 0;
    }
    static Big powerOfTwo(int exponent) {
        Big result;
        result.limbs.assign(static_cast<size_t>(exponent) / 32 + 1, 0);
        result.limbs.back() = uint32_t{1} << (exponent % 32);
        return result;
    }
    // Compares as numbers.
    friend int compare(const Big& a, const Big& b) {
        for (int i = std::max(a.bitLength(), b.bitLength()); i-- > 0;) {
            if (a.bit(i) != b.bit(i)) return a.bit(i) ? 1 : -1;
        }
        return 0;
    }
};

TEST(RealParser, PowersOfTenAreTheTruncatedLeadingBits) {
    using namespace tavsd::internal::real_parser;
    ASSERT_EQ(std::size(powersOfTen), static_cast<size_t>(largestPowerOfTen - smallestPowerOfTen + 1));
    Big powerOfFive = Big::of(1);
    std::vector<Big> powersOfFive;
    // Runs to the larger magnitude of the two ends, because a negative q looks up 5^-q. Fives are
    // enough: 10^q is 5^q * 2^q, and the factor 2^q only shifts the bits.
    for (int q = 0; q <= std::max(largestPowerOfTen, -smallestPowerOfTen); ++q) {
        powersOfFive.push_back(powerOfFive);
        powerOfFive = powerOfFive.times(Big::of(5));
    }
    for (int q = smallestPowerOfTen; q <= largestPowerOfTen; ++q) {
        SCOPED_TRACE(q);
        const PowerOfTen& entry = powersOfTen[q - smallestPowerOfTen];
        // Entries are normalized to a full 128 bits with the top bit set.
        ASSERT_NE(entry.high >> 63, 0u);
        const Big stored = Big::of(entry.high).times(Big::powerOfTwo(64)).plus(Big::of(entry.low));
        const Big next = stored.plus(Big::of(1));
        const Big& five = powersOfFive[static_cast<size_t>(q < 0 ? -q : q)];
        const int length = five.bitLength();
        if (q >= 0) {
            // stored * 2^(length - 128) <= 5^q < next * 2^(length - 128)
            const Big scaledFive = length < 128 ? five.times(Big::powerOfTwo(128 - length)) : five;
            const Big scale = Big::powerOfTwo(length < 128 ? 0 : length - 128);
            // Together the two checks leave one possible value for the entry. For q = 1, 5 has 3
            // bits, so it is scaled to 5 * 2^125 with scale 1, and stored must equal that. Beyond
            // 128 bits the scale lets the low bits of 5^q be cut off, but never rounded up.
            ASSERT_LE(compare(stored.times(scale), scaledFive), 0);
            ASSERT_GT(compare(next.times(scale), scaledFive), 0);
        } else {
            // stored = floor(2^(length + 127) / 5^-q)
            const Big numerator = Big::powerOfTwo(length + 127);
            // Multiplying by 5^-q avoids a division. For q = -1 the length is 3, so stored must be
            // floor(2^130 / 5), which is 1.6 * 2^127 rounded down and so fills 128 bits.
            ASSERT_LE(compare(stored.times(five), numerator), 0);
            ASSERT_GT(compare(next.times(five), numerator), 0);
        }
        // The parser's estimate of floor(log2(10^q)).
        const int floorLog2 = q >= 0 ? length - 1 + q : -(length - q);
        // The right shift of a negative product rounds down, as the floor needs. For q = -1,
        // -217706 / 65536 is about -3.32 and gives -4, matching -(3 + 1), since 0.1 = 1.6 * 2^-4.
        ASSERT_EQ((217706 * q) >> 16, floorLog2);
    }
}

}  // namespace
