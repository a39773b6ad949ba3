// The floors of the rows with targets: what no reading (or writing) of the
// row's texts can go below, timed on the same corpora, so that the table
// shows how far each row is from its floor. They are not peers.
// - "floor: extent" (parse rows): each text's end found as the converters
//   find it, in aligned blocks (datatypes/aligned_blocks.h), and nothing
//   else read.
// - "floor: copy" (text rows): tavsd's finished text of each value copied
//   into the buffer, the cost of storing the text alone.
// - "floor: fixed layout": a naive reader (or writer) of the row's commonest
//   form with no checks beyond what the form needs: int32 digits after an
//   optional "-"; double digits with one optional "." and no exponent,
//   rounded as it comes; dateTime "YYYY-MM-DDThh:mm:ssZ" at fixed offsets;
//   duration one field (PT1H, P1D); their writers the same forms (dateTime
//   with whole seconds, duration with every present field as an integer).
// Their results are wrong for texts of other forms: they are bounds, not
// converters. The loops over digits mispredict on texts of mixed lengths,
// so on the large corpus a fixed-layout floor may take longer than tavsd.
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "datatypes/aligned_blocks.h"
#include "harness.h"
#include "tavsd/tavsd.h"

namespace bench {
namespace {

// Longer than any text of the corpora.
constexpr uint32_t kLongest = 64;

template <auto kType>
void extentFloor(benchmark::State& state) {
    const auto& texts = textsOf<kType>(state);
    passes(state, texts.size(),
           [&](std::size_t i) { benchmark::DoNotOptimize(tavsd::internal::boundedLength(texts.wide(i), kLongest)); });
}

inline uint32_t digit(SDChar unit) { return static_cast<uint32_t>(unit) - '0'; }

int32_t naiveInt32(const SDChar* text) {
    const bool negative = *text == u'-';
    text += negative;
    uint32_t value = 0;
    for (uint32_t d; (d = digit(*text)) < 10; ++text) value = value * 10 + d;
    return static_cast<int32_t>(negative ? 0 - value : value);
}

double naiveDouble(const SDChar* text) {
    static constexpr double kTenths[] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                                         1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19};
    const bool negative = *text == u'-';
    text += negative;
    uint64_t digits = 0;
    for (uint32_t d; (d = digit(*text)) < 10; ++text) digits = digits * 10 + d;
    uint32_t fraction = 0;
    if (*text == u'.') {
        for (uint32_t d; (d = digit(*++text)) < 10; ++fraction) digits = digits * 10 + d;
    }
    const double value = static_cast<double>(digits) * kTenths[fraction < 20 ? fraction : 19];
    return negative ? -value : value;
}

inline int32_t twoAt(const SDChar* text) { return static_cast<int32_t>(digit(text[0]) * 10 + digit(text[1])); }

SDDateTime naiveDateTime(const SDChar* text) {
    SDDateTime value{};
    value.date.year = twoAt(text) * 100 + twoAt(text + 2);
    value.date.month = twoAt(text + 5);
    value.date.day = twoAt(text + 8);
    value.time.hours = twoAt(text + 11);
    value.time.minutes = twoAt(text + 14);
    value.time.seconds = twoAt(text + 17);
    value.timeZone.present = value.timeZone.utc = text[19] == u'Z';
    return value;
}

// One field, as in PT1H or P1D.
SDDuration naiveDuration(const SDChar* text) {
    SDDuration value{};
    value.negative = *text == u'-';
    text += value.negative + 1;
    const bool time = *text == u'T';
    text += time;
    int32_t number = 0;
    for (uint32_t d; (d = digit(*text)) < 10; ++text) number = number * 10 + static_cast<int32_t>(d);
    switch (*text) {
        case u'Y': value.years = number; break;
        case u'M': (time ? value.minutes : value.months) = number; break;
        case u'D': value.days = number; break;
        case u'H': value.hours = number; break;
        default: value.seconds = number; break;
    }
    return value;
}

template <auto kType, typename Read>
void fixedLayoutFloor(benchmark::State& state, Read read) {
    const auto& texts = textsOf<kType>(state);
    passes(state, texts.size(), [&](std::size_t i) { benchmark::DoNotOptimize(read(texts.wide(i))); });
}

// ---- Text rows ---------------------------------------------------------------

// The values of the corpus as tavsd reads them, and tavsd's texts of them.
template <typename Value, auto kType, SDResult (*kParse)(const SDChar*, Value*),
          SDResult (*kFormat)(const Value*, SDStringRef*)>
struct Written {
    static const std::vector<Value>& values(const benchmark::State& state) {
        return perSize(state, [&] {
            const auto& texts = textsOf<kType>(state);
            std::vector<Value> read(texts.size());
            for (std::size_t i = 0; i < texts.size(); ++i) kParse(texts.wide(i), &read[i]);
            return read;
        });
    }
    static const std::vector<std::u16string>& texts(const benchmark::State& state) {
        return perSize(state, [&] {
            std::vector<std::u16string> written;
            for (const Value& value : values(state)) {
                SDChar buffer[64];
                SDStringRef out{64, buffer};
                kFormat(&value, &out);
                written.emplace_back(buffer, out.length);
            }
            return written;
        });
    }
    static void copyFloor(benchmark::State& state) {
        const auto& written = texts(state);
        passes(state, written.size(), [&](std::size_t i) {
            SDChar buffer[64];
            std::memcpy(buffer, written[i].data(), written[i].size() * sizeof(SDChar));
            benchmark::DoNotOptimize(buffer);
        });
    }
};

using DoubleTexts = Written<double, &corpus::Generators::real, SDDoubleFromString, SDDoubleToString>;
using DateTimeTexts = Written<SDDateTime, &corpus::Generators::dateTime, SDDateTimeFromString, SDDateTimeToString>;
using DurationTexts = Written<SDDuration, &corpus::Generators::duration, SDDurationFromString, SDDurationToString>;

inline SDChar* twoDigits(SDChar* out, int32_t value) {
    out[0] = static_cast<SDChar>('0' + value / 10);
    out[1] = static_cast<SDChar>('0' + value % 10);
    return out + 2;
}

uint32_t naiveDateTimeText(const SDDateTime& v, SDChar* out) {
    twoDigits(out, v.date.year / 100 % 100);
    twoDigits(out + 2, v.date.year % 100);
    out[4] = u'-';
    twoDigits(out + 5, v.date.month);
    out[7] = u'-';
    twoDigits(out + 8, v.date.day);
    out[10] = u'T';
    twoDigits(out + 11, v.time.hours);
    out[13] = u':';
    twoDigits(out + 14, v.time.minutes);
    out[16] = u':';
    twoDigits(out + 17, static_cast<int32_t>(v.time.seconds));
    out[19] = u'Z';
    return 20;
}

// Digits of a non-negative number, then its designator.
inline SDChar* number(SDChar* out, int32_t value, SDChar designator) {
    SDChar digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<SDChar>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    *out++ = designator;
    return out;
}

uint32_t naiveDurationText(const SDDuration& v, SDChar* out) {
    SDChar* end = out;
    if (v.negative) *end++ = u'-';
    *end++ = u'P';
    if (v.yearsPresent) end = number(end, v.years, u'Y');
    if (v.monthsPresent) end = number(end, v.months, u'M');
    if (v.daysPresent) end = number(end, v.days, u'D');
    if (v.hoursPresent || v.minutesPresent || v.secondsPresent) *end++ = u'T';
    if (v.hoursPresent) end = number(end, v.hours, u'H');
    if (v.minutesPresent) end = number(end, v.minutes, u'M');
    if (v.secondsPresent) end = number(end, static_cast<int32_t>(v.seconds), u'S');
    return static_cast<uint32_t>(end - out);
}

template <typename Written, typename Write>
void fixedWriterFloor(benchmark::State& state, Write write) {
    const auto& values = Written::values(state);
    passes(state, values.size(), [&](std::size_t i) {
        SDChar buffer[64];
        benchmark::DoNotOptimize(write(values[i], buffer));
        benchmark::DoNotOptimize(buffer);
    });
}

}  // namespace

void registerFloorBenchmarks() {
    add("int32 parse", "floor: extent", extentFloor<&corpus::Generators::int32>);
    add("int32 parse", "floor: fixed layout",
        [](benchmark::State& state) { fixedLayoutFloor<&corpus::Generators::int32>(state, naiveInt32); });
    add("double parse", "floor: extent", extentFloor<&corpus::Generators::real>);
    add("double parse", "floor: fixed layout",
        [](benchmark::State& state) { fixedLayoutFloor<&corpus::Generators::real>(state, naiveDouble); });
    add("dateTime parse", "floor: extent", extentFloor<&corpus::Generators::dateTime>);
    add("dateTime parse", "floor: fixed layout",
        [](benchmark::State& state) { fixedLayoutFloor<&corpus::Generators::dateTime>(state, naiveDateTime); });
    add("duration parse", "floor: extent", extentFloor<&corpus::Generators::duration>);
    add("duration parse", "floor: fixed layout",
        [](benchmark::State& state) { fixedLayoutFloor<&corpus::Generators::duration>(state, naiveDuration); });

    add("double text", "floor: copy", DoubleTexts::copyFloor);
    add("dateTime text", "floor: copy", DateTimeTexts::copyFloor);
    add("dateTime text", "floor: fixed layout",
        [](benchmark::State& state) { fixedWriterFloor<DateTimeTexts>(state, naiveDateTimeText); });
    add("duration text", "floor: copy", DurationTexts::copyFloor);
    add("duration text", "floor: fixed layout",
        [](benchmark::State& state) { fixedWriterFloor<DurationTexts>(state, naiveDurationText); });
}

}  // namespace bench
