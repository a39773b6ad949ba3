/*
 * Makes the small corpus, one generator per datatype. Each generator seeds its own Random with a
 * constant, draws a value field by field, spells it as text and hands it to TextCorpus::add, which
 * appends it to the wide and the narrow buffer. The generators share no state, so a change to one
 * leaves the texts of the others alone, but an added or removed draw shifts what the later draws
 * of that generator yield. The table at the end is how the benchmarks reach them.
 */
#include "corpus.h"

#include "random.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corpus {
namespace {

// Short numbers are the most common in documents, long ones frequent.
int documentDigitCount(Random& random, int maxDigits) {
    // Of 100 rolls, 40 give one to three digits, 30 give four to six and 30 give seven or more.
    // The std::min calls keep each range within maxDigits: with 5, the middle range becomes 4 to 5
    // and the last is always 5.
    const int roll = static_cast<int>(random.between(1, 100));
    if (roll <= 40) return static_cast<int>(random.between(1, std::min(3, maxDigits)));
    if (roll <= 70) return static_cast<int>(random.between(std::min(4, maxDigits), std::min(6, maxDigits)));
    return static_cast<int>(random.between(std::min(7, maxDigits), maxDigits));
}

std::string twoDigits(int64_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(value));
    return text;
}

// The month counts from 1. February 2000 gets 29 days through the rule for 400, February 2001 gets
// 28.
int daysInMonth(int64_t year, int64_t month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Digits are drawn one by one, so trailing zeros such as "500" can occur.
std::string fractionDigits(Random& random, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.between(0, 9));
    return digits;
}

constexpr std::size_t kTexts = 4096;

}  // namespace

// Both buffers grow in step, so one offset serves both. Adding "P3D" to an empty corpus stores
// offset 0 and length 3, and the next text starts at 4, after the terminator. Growth may move the
// buffers, so pointers from wide() or narrow() hold only until the next add.
void TextCorpus::add(std::string_view text) {
    first_.push_back(wide_.size());
    length_.push_back(static_cast<uint32_t>(text.size()));
    for (char c : text) {
        // The cast stops a negative char from being sign-extended into a different UTF-16 unit.
        wide_.push_back(static_cast<unsigned char>(c));
        narrow_.push_back(c);
    }
    // The terminator is not counted in length_, but readers that take only a pointer stop at it.
    wide_.push_back(0);
    narrow_.push_back(0);
}

namespace {

TextCorpus int32Texts() {
    Random random(0x1E32);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        const bool negative = random.chance(30);
        // The negative range reaches one further: -2147483648 fits an int32, 2147483648 does not.
        const uint64_t magnitude =
            numberWithDigits(random, documentDigitCount(random, 10), negative ? 2147483648u : 2147483647u);
        std::string text = std::to_string(magnitude);
        // Zero gets no sign, so "-0" does not occur among the integers.
        if (negative && magnitude != 0) text = "-" + text;
        texts.add(text);
    }
    return texts;
}

TextCorpus int16Texts() {
    Random random(0x1E16);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        const bool negative = random.chance(30);
        const uint64_t magnitude = numberWithDigits(random, documentDigitCount(random, 5), negative ? 32768u : 32767u);
        std::string text = std::to_string(magnitude);
        if (negative && magnitude != 0) text = "-" + text;
        texts.add(text);
    }
    return texts;
}

TextCorpus uint32Texts() {
    Random random(0x0E32);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        texts.add(std::to_string(numberWithDigits(random, documentDigitCount(random, 10), 4294967295u)));
    }
    return texts;
}

TextCorpus hexBinaryTexts() {
    Random random(0x4E8);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        // Doubling keeps the digit count even, since two hex digits make one byte.
        const int digits = 2 * static_cast<int>(random.between(1, 4));
        // Case is chosen once per text, so no text mixes the two.
        const bool lower = random.chance(25);
        std::string text;
        for (int d = 0; d < digits; ++d)
            text += (lower ? "0123456789abcdef" : "0123456789ABCDEF")[random.between(0, 15)];
        texts.add(text);
    }
    return texts;
}

TextCorpus booleanTexts() {
    Random random(0xB001);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) texts.add(random.chance(50) ? "true" : "false");
    return texts;
}

TextCorpus doubleTexts() {
    Random random(0xD0B1E);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        char text[64];
        if (random.chance(50)) {
            // A random double of a random magnitude, written shortest.
            const double mantissa = static_cast<double>(random.next() >> 11) / 9007199254740992.0;  // [0, 1)
            // The first factor lies in [1, 2), so the power of ten alone sets the magnitude.
            double value = (1.0 + mantissa) * std::pow(10.0, static_cast<double>(random.between(-12, 12)));
            if (random.chance(30)) value = -value;
            // to_chars writes no terminator, so the text's length comes from the returned end
            // pointer. Without a format argument it may choose exponent notation.
            const auto written = std::to_chars(text, text + sizeof text, value);
            texts.add(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
        } else {
            // A literal: a few integer digits, often a short fraction.
            std::string literal = std::to_string(numberWithDigits(random, documentDigitCount(random, 6), 999999));
            if (random.chance(75)) literal += "." + fractionDigits(random, static_cast<int>(random.between(1, 6)));
            if (random.chance(25)) literal = "-" + literal;
            texts.add(literal);
        }
    }
    return texts;
}

TextCorpus dateTimeTexts() {
    Random random(0xDA7E);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        const int64_t year = random.between(1970, 2037);
        const int64_t month = random.between(1, 12);
        // Drawn after year and month, because its upper bound depends on both.
        const int64_t day = random.between(1, daysInMonth(year, month));
        std::string text = std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day) + "T" +
                           twoDigits(random.between(0, 23)) + ":" + twoDigits(random.between(0, 59)) + ":" +
                           twoDigits(random.between(0, 59));
        if (random.chance(50)) {
            // Three of the six slots hold 3, so about half of the fractions have three digits.
            static constexpr int fractionLengths[] = {1, 2, 3, 3, 3, 6};
            text += "." + fractionDigits(random, fractionLengths[random.between(0, 5)]);
        }
        // 0 leaves the zone out, 1 writes "Z" and 2 writes an offset.
        const int64_t zone = random.between(0, 2);
        if (zone == 1) {
            text += "Z";
        } else if (zone == 2) {
            // Whole hours fill three of the five slots.
            static constexpr int offsetMinutes[] = {0, 0, 0, 30, 45};
            text += random.chance(50) ? "-" : "+";
            text += twoDigits(random.between(0, 12)) + ":" + twoDigits(offsetMinutes[random.between(0, 4)]);
        }
        texts.add(text);
    }
    return texts;
}

TextCorpus durationTexts() {
    // Field mixes, as bits: years, months, days, hours, minutes, seconds.
    static constexpr unsigned mixes[] = {
        0b000010,  // PT30M
        0b001000,  // P3D
        0b000110,  // PT1H30M
        0b111111,  // P1Y2M3DT4H5M6.5S
        0b110000,  // P1Y6M
        0b000001,  // PT45.25S
        0b001100,  // P2DT12H
        0b010000,  // P1M
        0b000111,  // PT2H15M10S
        0b100000,  // P5Y
        0b001111,  // P1DT2H3M4S
    };
    static constexpr char designators[] = "YMDHMS";
    Random random(0xD07A);
    TextCorpus texts;
    for (std::size_t i = 0; i < kTexts; ++i) {
        const unsigned mix = mixes[random.between(0, std::size(mixes) - 1)];
        std::string text = random.chance(10) ? "-P" : "P";
        // Upper bounds for the first five fields, years to minutes; seconds have their own branch
        // below.
        static constexpr int64_t limits[] = {30, 11, 400, 23, 59};
        for (int field = 0; field < 6; ++field) {
            // Field 0, years, is the highest bit. The mix 0b000110 passes at fields 3 and 4 and
            // gives a text like "PT1H30M".
            if ((mix & (0b100000u >> field)) == 0) continue;
            // "T" goes in once, before the first time field. It is what tells the "M" of minutes
            // from the "M" of months.
            if (field >= 3 && text.find('T') == std::string::npos) text += "T";
            if (field < 5) {
                // Days start at 1, the other fields may be 0.
                text += std::to_string(random.between(field == 2 ? 1 : 0, limits[field]));
            } else {
                text += std::to_string(random.between(0, 59));
                if (random.chance(40)) text += "." + fractionDigits(random, static_cast<int>(random.between(1, 3)));
            }
            text += designators[field];
        }
        texts.add(text);
    }
    return texts;
}

}  // namespace

// The order must follow the fields of Generators. All entries have the same type, so two swapped
// ones would still compile.
const Generators kSmallCorpus = {int32Texts,   int16Texts,  uint32Texts,   hexBinaryTexts,
                                 booleanTexts, doubleTexts, dateTimeTexts, durationTexts};

}  // namespace corpus
