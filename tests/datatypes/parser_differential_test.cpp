// The parsers against the plain cut-and-convert model (reference_parsers.h)
// on generated texts: random units of the temporal alphabet, the usual texts
// with a few units changed, seconds of every shape the fast seconds path
// takes or hands on, and integer fields at the 32-bit wrap. Result and
// record must match exactly (seconds bit for bit).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "reference_parsers.h"
#include "temporal_checks.h"

namespace {

using temporal_checks::exactText;
using temporal_checks::garbageRecord;
using temporal_checks::narrow;

template <typename Record>
using Model = SDResult (*)(const SDChar*, Record*);

// Whether the parser gives the model's result and record for text; reports
// the first difference.
template <typename Record>
bool agrees(const char* name, temporal_checks::Parser<Record> parse, Model<Record> model, std::u16string_view text) {
    auto input = exactText(text);
    Record actual = garbageRecord<Record>();
    Record expected = garbageRecord<Record>();
    const SDResult actualResult = parse(input.get(), &actual);
    const SDResult expectedResult = model(input.get(), &expected);
    if (actualResult == expectedResult && actual == expected) return true;
    ADD_FAILURE() << name << " of \"" << narrow(text.data(), static_cast<uint32_t>(text.size())) << "\": result "
                  << actualResult << ", the model's " << expectedResult << "\n  record "
                  << testing::PrintToString(actual) << "\n  model  " << testing::PrintToString(expected);
    return false;
}

bool allAgree(std::u16string_view text) {
    return agrees("date", SDDateFromString, reference::date, text) &&
           agrees("time", SDTimeFromString, reference::time, text) &&
           agrees("dateTime", SDDateTimeFromString, reference::dateTime, text) &&
           agrees("duration", SDDurationFromString, reference::duration, text);
}

class Texts {
public:
    explicit Texts(uint32_t seed) : random_(seed) {}

    std::size_t below(std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random_); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    SDChar pick(std::u16string_view units) { return units[below(units.size())]; }

    std::u16string digits(std::size_t count) {
        std::u16string text;
        for (std::size_t i = 0; i < count; ++i) text += static_cast<SDChar>(u'0' + below(10));
        return text;
    }

    // Units the parsers treat apart, digits most often; U+0660 is a digit of
    // another script, which is no digit here.
    std::u16string randomUnits() {
        static constexpr std::u16string_view kAlphabet = u"0123456789-:TZ+.PYMDHSe x\u0660";
        std::u16string text;
        const std::size_t length = below(30);
        for (std::size_t i = 0; i < length; ++i) {
            text += chance(40) ? static_cast<SDChar>(u'0' + below(10)) : pick(kAlphabet);
        }
        return text;
    }

    // A date, time, dateTime or duration as people write them, fields of
    // any width.
    std::u16string usualText() {
        std::u16string date = digits(1 + below(5)) + u"-" + digits(1 + below(3)) + u"-" + digits(1 + below(3));
        std::u16string clock = digits(1 + below(3)) + u":" + digits(1 + below(3)) + u":" + digits(1 + below(3));
        if (chance(50)) clock += u"." + digits(below(8));
        std::u16string zone;
        switch (below(3)) {
            case 0: break;
            case 1: zone = u"Z"; break;
            default: zone = std::u16string(1, pick(u"+-")) + digits(1 + below(3)) + u":" + digits(1 + below(3));
        }
        const std::u16string sign = chance(20) ? u"-" : u"";
        switch (below(4)) {
            case 0: return sign + date + zone;
            case 1: return clock + zone;
            case 2: return sign + date + u"T" + clock + zone;
            default: break;
        }
        std::u16string text = sign + u"P";
        static constexpr std::u16string_view kDesignators = u"YMDHMS";
        for (std::size_t field = 0; field < kDesignators.size(); ++field) {
            if (!chance(50)) continue;
            if (field >= 3 && text.find(u'T') == std::u16string::npos) text += u"T";
            text += digits(below(4));
            if (field == 5 && chance(50)) text += u"." + digits(below(6));
            text += kDesignators[field];
        }
        return text;
    }

    // A text with up to three units replaced, inserted or removed, and now
    // and then a run of zeros that takes it past 63 units.
    std::u16string mutated(std::u16string text) {
        static constexpr std::u16string_view kUnits = u"0123456789-:TZ+.PYMDHSx \u0660";
        if (chance(10)) text.insert(below(text.size() + 1), 40 + below(40), u'0');
        const std::size_t changes = below(4);
        for (std::size_t i = 0; i < changes; ++i) {
            const std::size_t at = below(text.size() + 1);
            switch (below(3)) {
                case 0:
                    if (at < text.size()) text[at] = pick(kUnits);
                    break;
                case 1: text.insert(at, 1, pick(kUnits)); break;
                default:
                    if (at < text.size()) text.erase(at, 1);
                    break;
            }
        }
        return text;
    }

    // Seconds: plain decimals of 1 to 25 digits with the point anywhere,
    // leading zeros, the edge of 2^53, and the forms only the general real
    // conversion reads.
    std::u16string secondsPiece() {
        switch (below(6)) {
            case 0: {
                std::u16string text = digits(1 + below(25));
                if (chance(70)) text.insert(below(text.size() + 1), 1, u'.');
                return text;
            }
            case 1: return std::u16string(below(25), u'0') + digits(1 + below(4)) + u"." + digits(below(25));
            case 2: {
                static constexpr std::u16string_view kEdges[] = {u"9007199254740992",    u"9007199254740993",
                                                                 u"9007199254740991",    u"18014398509481984",
                                                                 u"9999999999999999999", u"10000000000000000000"};
                std::u16string text(kEdges[below(std::size(kEdges))]);
                text.insert(below(text.size() + 1), 1, u'.');
                return text;
            }
            case 3: return u"0." + std::u16string(below(30), u'0') + digits(1 + below(3));
            case 4: {
                static constexpr std::u16string_view kOthers[] = {u"1e5", u"1.5E-3", u" 7.5", u"+2.5", u"0x1p3",
                                                                  u"inf", u"nan",    u".",    u"",     u"5.",
                                                                  u".25", u"1.2.3",  u"00",   u"4x5",  u"1e"};
                return std::u16string(kOthers[below(std::size(kOthers))]);
            }
            default: return digits(1 + below(17)) + u"." + digits(1 + below(22));
        }
    }

    // Integer fields around the 32-bit wrap, some with a sign or a bad unit.
    std::u16string integerPiece() {
        static constexpr std::u16string_view kEdges[] = {u"2147483647",
                                                         u"2147483648",
                                                         u"4294967295",
                                                         u"4294967296",
                                                         u"4294967297",
                                                         u"18446744073709551616",
                                                         u"99999999999999999999999"};
        std::u16string text = chance(50) ? std::u16string(kEdges[below(std::size(kEdges))]) : digits(9 + below(15));
        if (chance(20)) text.insert(below(text.size()), 1, u'x');
        if (chance(30)) text.insert(0, 1, u'-');
        return text;
    }

private:
    std::mt19937 random_;
};

TEST(ParserDifferential, RandomUnitsAgreeWithTheModel) {
    Texts texts(101);
    for (int i = 0; i < 60000; ++i) {
        if (!allAgree(texts.randomUnits())) return;
    }
}

TEST(ParserDifferential, UsualTextsAndTheirNeighboursAgreeWithTheModel) {
    Texts texts(202);
    for (int i = 0; i < 60000; ++i) {
        const std::u16string text = texts.usualText();
        if (!allAgree(text) || !allAgree(texts.mutated(text))) return;
    }
}

// The fast seconds path gives the general conversion's double for every
// piece, in a clock time and in a duration (where a "-" is the seconds'
// own), and at any length.
TEST(ParserDifferential, SecondsAgreeWithTheRealConversion) {
    Texts texts(303);
    for (int i = 0; i < 40000; ++i) {
        const std::u16string piece = texts.secondsPiece();
        if (!allAgree(u"13:20:" + piece + u"Z") || !allAgree(u"2004-04-12T13:20:" + piece) ||
            !allAgree(u"PT" + piece + u"S") || !allAgree(u"-P1DT-" + piece + u"S")) {
            return;
        }
    }
}

TEST(ParserDifferential, IntegerFieldsWrapAsTheIntegerConversion) {
    Texts texts(404);
    for (int i = 0; i < 20000; ++i) {
        const std::u16string n = texts.integerPiece();
        const std::u16string tests[] = {
            n + u"-04-12",
            u"2004-" + n + u"-12",
            u"2004-04-" + n + u"+05:30",
            u"2004-04-12T" + n + u":20:45",
            u"13:" + n + u":45",
            u"13:20:45-" + n + u":30",
            u"13:20:45+05:" + n,
            u"P" + n + u"Y",
            u"P1Y" + n + u"M",
            u"PT" + n + u"H" + n + u"M",
            u"P" + n + u"D" + n + u"S",
        };
        for (const std::u16string& text : tests) {
            if (!allAgree(text)) return;
        }
    }
}

}  // namespace
