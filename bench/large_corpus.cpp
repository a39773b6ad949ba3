// The large corpus: what documents hold, in proportions that nobody tuned a
// parser to. Each type gathers texts until it has 1,000,000 distinct ones
// (short texts recur, as they do in documents; a type with fewer possible
// texts, int16 and boolean, gets 1,000,000 texts drawn from all of them),
// then the order is shuffled, so that a pass meets the forms in no order
// the branch predictor could learn.
//
// Distributions (shares of the texts generated):
// - int32: 1 to 10 digits in even shares, 35% negative (not 0), no leading
//   zero; uint32 the same without sign; int16 1 to 5 digits in even shares,
//   35% negative. All in range, so that every peer reads them.
// - hexBinary: 1 to 4 bytes (2 to 8 digits) in even shares, 75% upper case,
//   25% lower case.
// - boolean: "true" and "false", 50% each.
// - double: 35% sensor readings (temperatures -40 to 60 with 1 or 2
//   decimals, pressures 950 to 1050 with 2, voltages and ratios 0 to 10
//   with 3 or 4, counts as plain integers); 30% prices (0.01 to 99,999.99
//   with two decimals, 10% written without decimals); 20% scientific
//   notation (2 to 17 significant digits, exponents -40 to 40, "e" or
//   "E", 30% negative); 15% shortest round-trip texts of random doubles
//   from 1e-12 to 1e12.
// - dateTime: 2% negative years (written with "Z" or no timezone); years
//   90% 1900-2100, 5% 0001-1899, 3% 2101-9999, 2% five digits (positive
//   only); valid month and day; fractions of a second of 0 to 9 digits in
//   even shares; timezone 30% none, 30% "Z", 40% an offset "+hh:mm" or
//   "-hh:mm" (hours 0 to 14, minutes 00 70%, 30 20%, 45 10%, but 14 only
//   with 00; "+00:00" and "-00:00" among them).
// - duration: 10% negative; the field set uniform over all 63 non-empty
//   subsets of years, months, days, hours, minutes and seconds; each
//   integer field 70% one or two digits in its usual range (years 0-99,
//   months 0-11, days 0-31, hours 0-23, minutes 0-59), 30% up to four
//   digits (P365D, PT1440M); seconds 70% 0-59, 30% up to 86400, with a
//   fraction of 0 to 9 digits in even shares.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corpus.h"
#include "random.h"

namespace corpus {
namespace {

constexpr std::size_t kDistinct = 1'000'000;

// Gathers generated texts until kDistinct of them differ (or `limit` texts
// when the type has fewer), shuffles them and packs them into one corpus.
template <typename Generate>
TextCorpus gather(uint64_t seed, Generate generate, std::size_t limit = 4 * kDistinct) {
    Random random(seed);
    std::vector<std::string> texts;
    std::unordered_set<std::string> seen;
    seen.reserve(2 * kDistinct);
    while (seen.size() < kDistinct && texts.size() < limit) {
        std::string text = generate(random);
        seen.insert(text);
        texts.push_back(std::move(text));
    }
    for (std::size_t i = texts.size(); i > 1; --i) {
        std::swap(texts[i - 1], texts[static_cast<std::size_t>(random.between(0, static_cast<int64_t>(i) - 1))]);
    }
    TextCorpus corpus;
    for (const std::string& text : texts) corpus.add(text);
    return corpus;
}

std::string digitsOf(Random& random, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.between(0, 9));
    return digits;
}

std::string padded(int64_t value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

std::string signedInteger(Random& random, int maxDigits, uint64_t positiveLimit) {
    const bool negative = random.chance(35);
    const int digits = static_cast<int>(random.between(1, maxDigits));
    const uint64_t magnitude = numberWithDigits(random, digits, negative ? positiveLimit + 1 : positiveLimit);
    return (negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude);
}

TextCorpus int32Texts() {
    return gather(0x1A32, [](Random& random) { return signedInteger(random, 10, 2147483647u); });
}

TextCorpus int16Texts() {
    return gather(
        0x1A16, [](Random& random) { return signedInteger(random, 5, 32767u); }, kDistinct);
}

TextCorpus uint32Texts() {
    return gather(0x0A32, [](Random& random) {
        return std::to_string(numberWithDigits(random, static_cast<int>(random.between(1, 10)), 4294967295u));
    });
}

TextCorpus hexBinaryTexts() {
    return gather(0x4A8, [](Random& random) {
        const int digits = 2 * static_cast<int>(random.between(1, 4));
        const char* alphabet = random.chance(25) ? "0123456789abcdef" : "0123456789ABCDEF";
        std::string text;
        for (int d = 0; d < digits; ++d) text += alphabet[random.between(0, 15)];
        return text;
    });
}

TextCorpus booleanTexts() {
    return gather(
        0xB00A, [](Random& random) { return std::string(random.chance(50) ? "true" : "false"); }, kDistinct);
}

// A fixed-point reading of `decimals` decimals between low and high.
std::string fixedPoint(Random& random, double low, double high, int decimals) {
    const auto scale = static_cast<int64_t>(powerOfTen(decimals));
    const int64_t units = random.between(static_cast<int64_t>(low * static_cast<double>(scale)),
                                         static_cast<int64_t>(high * static_cast<double>(scale)));
    const uint64_t magnitude = static_cast<uint64_t>(units < 0 ? -units : units);
    std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / static_cast<uint64_t>(scale));
    if (decimals > 0) text += "." + padded(static_cast<int64_t>(magnitude % static_cast<uint64_t>(scale)), decimals);
    return text;
}

std::string sensorReading(Random& random) {
    switch (random.between(0, 3)) {
        case 0: return fixedPoint(random, -40, 60, static_cast<int>(random.between(1, 2)));
        case 1: return fixedPoint(random, 950, 1050, 2);
        case 2: return fixedPoint(random, 0, 10, static_cast<int>(random.between(3, 4)));
        default: return std::to_string(random.between(0, 100000));
    }
}

std::string price(Random& random) {
    const int magnitude = static_cast<int>(random.between(0, 4));  // up to 10^5
    const double high = static_cast<double>(powerOfTen(magnitude + 1)) - 0.01;
    if (random.chance(10)) return std::to_string(random.between(1, static_cast<int64_t>(high)));
    return fixedPoint(random, 0.01, high, 2);
}

std::string scientific(Random& random) {
    const int digits = static_cast<int>(random.between(2, 17));
    std::string text = random.chance(30) ? "-" : "";
    text += static_cast<char>('1' + random.between(0, 8));
    text += "." + digitsOf(random, digits - 1);
    text += random.chance(50) ? "e" : "E";
    return text + std::to_string(random.between(-40, 40));
}

std::string shortestRandom(Random& random) {
    const double mantissa = static_cast<double>(random.next() >> 11) / 9007199254740992.0;  // [0, 1)
    double value = (1.0 + mantissa) * std::pow(10.0, static_cast<double>(random.between(-12, 12)));
    if (random.chance(30)) value = -value;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

TextCorpus doubleTexts() {
    return gather(0xD0BA, [](Random& random) {
        static constexpr int kShares[] = {35, 30, 20, 15};
        switch (random.weighted(kShares)) {
            case 0: return sensorReading(random);
            case 1: return price(random);
            case 2: return scientific(random);
            default: return shortestRandom(random);
        }
    });
}

int daysInMonth(int64_t year, int64_t month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string offset(Random& random) {
    static constexpr int kMinuteShares[] = {70, 20, 10};
    static constexpr int kMinutes[] = {0, 30, 45};
    // Offsets run from -14:00 to +14:00.
    const int64_t hours = random.between(0, 14);
    const int minutes = hours == 14 ? 0 : kMinutes[random.weighted(kMinuteShares)];
    std::string text = random.chance(50) ? "+" : "-";
    return text + padded(hours, 2) + ":" + padded(minutes, 2);
}

TextCorpus dateTimeTexts() {
    return gather(0xDA7A, [](Random& random) {
        const bool negative = random.chance(2);
        static constexpr int kYearShares[] = {90, 5, 3, 2};
        static constexpr int64_t kYearRanges[][2] = {{1900, 2100}, {1, 1899}, {2101, 9999}, {10000, 99999}};
        const std::size_t range = negative ? 1 : random.weighted(kYearShares);
        const int64_t year = random.between(kYearRanges[range][0], kYearRanges[range][1]);
        const int64_t month = random.between(1, 12);
        std::string text = (negative ? "-" : "") + padded(year, 4) + "-" + padded(month, 2) + "-" +
                           padded(random.between(1, daysInMonth(year, month)), 2) + "T" +
                           padded(random.between(0, 23), 2) + ":" + padded(random.between(0, 59), 2) + ":" +
                           padded(random.between(0, 59), 2);
        const int fraction = static_cast<int>(random.between(0, 9));
        if (fraction > 0) text += "." + digitsOf(random, fraction);
        const int64_t zone = random.between(1, 10);
        if (zone <= 3) return text;
        if (zone <= 6 || negative) return text + "Z";
        return text + offset(random);
    });
}

TextCorpus durationTexts() {
    return gather(0xD07B, [](Random& random) {
        static constexpr char kDesignators[] = "YMDHMS";
        static constexpr int64_t kUsual[] = {99, 11, 31, 23, 59};
        const auto mix = static_cast<unsigned>(random.between(1, 63));
        std::string text = random.chance(10) ? "-P" : "P";
        for (int field = 0; field < 6; ++field) {
            if ((mix & (0b100000u >> field)) == 0) continue;
            if (field >= 3 && text.find('T') == std::string::npos) text += "T";
            if (field < 5) {
                text += std::to_string(random.chance(70) ? random.between(0, kUsual[field]) : random.between(0, 9999));
            } else {
                text += std::to_string(random.chance(70) ? random.between(0, 59) : random.between(0, 86400));
                const int fraction = static_cast<int>(random.between(0, 9));
                if (fraction > 0) text += "." + digitsOf(random, fraction);
            }
            text += kDesignators[field];
        }
        return text;
    });
}

}  // namespace

const Generators kLargeCorpus = {int32Texts,   int16Texts,  uint32Texts,   hexBinaryTexts,
                                 booleanTexts, doubleTexts, dateTimeTexts, durationTexts};

}  // namespace corpus
