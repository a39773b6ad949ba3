// double rows: SDDoubleFromString on the UTF-16 texts beside fast_float,
// std::from_chars, strtod, libxml2, Abseil's from_chars and
// double-conversion on the 8-bit copy; SDDoubleToString and SDFloatToString
// beside std::to_chars (shortest, the same general layout) and
// snprintf("%.17g"), and for doubles also {fmt} ("{}", shortest) and
// double-conversion's ToShortest, which write 8-bit text.
#include <absl/strings/charconv.h>
#include <double-conversion/double-conversion.h>
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corpus.h"
#include "harness.h"
#include "peers.h"
#include "tavsd/tavsd.h"

namespace bench {
namespace {

// Registers the rows that time reading and writing floating-point numbers. The corpus texts go
// through tavsd's own parser first, and the resulting vectors serve twice: as the reference that
// parse peers must match, and as the input that the text rows format. Each peer runs over the
// whole corpus outside the timed loop before it is measured, and returns without entering passes
// at the first disagreement, so a timing stands for equal results. Text at index i and value at
// index i belong together throughout. The lambdas do their work when they are called with a state,
// not at registration.
const corpus::TextCorpus& doubleTexts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::real>(state);
}

// The corpus's texts as our parser reads them, as Value.
template <typename Value, SDResult (*kParse)(const SDChar*, Value*)>
const std::vector<Value>& parsedValues(const benchmark::State& state) {
    // The lambda returns its vector by value while this function returns a reference, so the
    // storage has to be the one perSize keeps, not a local of this function.
    return perSize(state, [&] {
        const auto& texts = doubleTexts(state);
        // One slot for each text, filled in corpus order; agrees depends on that to compare the
        // peer's i-th reading with read[i].
        std::vector<Value> read(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) kParse(texts.wide(i), &read[i]);
        return read;
    });
}

// A plain function with this exact signature, because registerTextRow takes it as a template
// argument.
const std::vector<double>& oursValues(const benchmark::State& state) {
    return parsedValues<double, SDDoubleFromString>(state);
}

// Bit for bit.
template <typename Read>
bool agrees(benchmark::State& state, Read read) {
    const auto& texts = doubleTexts(state);
    const auto& ours = oursValues(state);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double theirs = read(i);
        // Comparing bytes is stricter than == for zeros: 0.0 == -0.0 holds, yet the sign bit
        // differs, so a peer that loses the minus of "-0" fails here. It also lets a NaN match a
        // NaN of the same bits, which == would refuse.
        const bool same = std::memcmp(&theirs, &ours[i], sizeof theirs) == 0;
        if (!same) {
            char text[160];
            // Seventeen significant digits tell any two different doubles apart, so a difference
            // in the last bit shows in the message. snprintf cuts a long text to fit the array.
            std::snprintf(text, sizeof text, "reads %.17g from %s, tavsd %.17g", theirs, texts.narrow(i), ours[i]);
            return checked(state, false, text);
        }
    }
    return true;
}

void registerParse() {
    add("double parse", "ours",
        [](benchmark::State& state) { parseEach<double, SDDoubleFromString>(state, doubleTexts(state)); });
    addNarrow("double parse", "fast_float", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
            // The pair of pointers gives the peer the length in advance, so it need not look for a
            // terminator.
            double value = 0;
            fast_float::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value);
            return value;
        };
        if (!agrees(state, read)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            double value{};
            // The returned struct and the parsed number are separate results. Both are marked as
            // used, since otherwise the compiler could drop the part of the work that only
            // produces value.
            benchmark::DoNotOptimize(fast_float::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    addNarrow("double parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
            // std::from_chars leaves value untouched when it fails, so a rejected text counts as 0
            // and disagrees unless tavsd read 0 as well.
            double value = 0;
            std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value);
            return value;
        };
        if (!agrees(state, read)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            double value{};
            benchmark::DoNotOptimize(std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    addNarrow("double parse", "strtod", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        // strtod gets no length and depends on the terminator of the narrow text. It also takes
        // the decimal point from the current C locale, which is "." unless setlocale has changed
        // it.
        if (!agrees(state, [&](std::size_t i) { return std::strtod(texts.narrow(i), nullptr); })) return;
        passes(state, texts.size(),
               [&](std::size_t i) { benchmark::DoNotOptimize(std::strtod(texts.narrow(i), nullptr)); });
    });
    addNarrow("double parse", "absl::from_chars", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
            double value = 0;
            absl::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value);
            return value;
        };
        if (!agrees(state, read)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            double value{};
            benchmark::DoNotOptimize(absl::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    addNarrow("double parse", "double-conversion", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        // Static, so the converter is not rebuilt on later calls. NO_FLAGS allows neither
        // surrounding spaces nor trailing characters; such a text yields the junk value NaN, which
        // then fails the comparison with a number. The last two arguments are the spellings
        // accepted for infinity and NaN.
        static const double_conversion::StringToDoubleConverter converter(
            double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0, std::nan(""), "INF", "NaN");
        const auto read = [&](std::size_t i) {
            int processed = 0;
            // The interface demands processed, but nothing needs it: without the flag for trailing
            // junk, a text read only in part comes back as NaN.
            return converter.StringToDouble(texts.narrow(i), static_cast<int>(texts.length(i)), &processed);
        };
        if (!agrees(state, read)) return;
        passes(state, texts.size(), [&](std::size_t i) { benchmark::DoNotOptimize(read(i)); });
    });
    addNarrow("double parse", "libxml2", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const xmlSchemaTypePtr type = libxml2Type(XML_SCHEMAS_DOUBLE);
        // tavsd's value as its shortest text, which reads back exactly.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            char ours[32];
            // to_chars writes no terminator, so the string is built from the range up to the
            // returned end. The longest shortest form, such as -2.2250738585072014e-308, has 24
            // characters and fits.
            const auto end = std::to_chars(ours, ours + sizeof ours, oursValues(state)[i]).ptr;
            if (!libxml2ReadsSame(type, texts.narrow(i), std::string(ours, end))) {
                checked(state, false, std::string("reads ") + texts.narrow(i) + " otherwise than tavsd");
                return;
            }
        }
        passes(state, texts.size(), [&](std::size_t i) {
            // libxml2 hands back an allocated value, which must be freed in the same step or every
            // text would leak one. Allocation and release are therefore part of the measured time.
            xmlSchemaValPtr value = nullptr;
            benchmark::DoNotOptimize(
                xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(texts.narrow(i)), &value, nullptr));
            xmlSchemaFreeValue(value);
        });
    });
}

// The corpus's texts read as floats: the float text row formats them, widened
// to the doubles they equal, so their texts are mostly seventeen digits.
const std::vector<float>& floatValues(const benchmark::State& state) {
    // The same texts are rounded to float here. For example 0.1 becomes the float nearest to it,
    // which as a double has the shortest text 0.10000000149011612.
    return parsedValues<float, SDFloatFromString>(state);
}

// "double text" and "float text": ours beside std::to_chars of the same
// double (the same text, character for character) and snprintf("%.17g")
// (longer text, the same value).
template <typename Value, const std::vector<Value>& (*kValues)(const benchmark::State&),
          SDResult (*kFormat)(const Value*, SDStringRef*)>
void registerTextRow(const std::string& row) {
    // kValues and kFormat are template parameters, so the lambdas can use them without capturing
    // anything.
    add(row, "ours", [](benchmark::State& state) { formatEach<32, kFormat>(state, kValues(state)); });
    addNarrow(row, "to_chars", [](benchmark::State& state) {
        const auto& values = kValues(state);
        for (std::size_t i = 0; i < values.size(); ++i) {
            SDChar buffer[32];
            // The length goes in as the room in the buffer and comes back as the length of the
            // text written.
            SDStringRef out{32, buffer};
            kFormat(&values[i], &out);
            char theirs[32];
            // The type chooses the to_chars overload. Passed as a float, the value nearest 0.1
            // would come out as "0.1"; widened first, it gives 0.10000000149011612.
            const double widened = values[i];
            // to_chars spells the infinities that floats overflow to "inf".
            const auto length =
                std::isinf(widened)
                    ? static_cast<std::size_t>(std::snprintf(theirs, sizeof theirs, "%s", widened < 0 ? "-INF" : "INF"))
                    : static_cast<std::size_t>(
                          std::to_chars(theirs, theirs + 32, widened, std::chars_format::general).ptr - theirs);
            // Lengths are compared first, so the loop below reads only characters that both sides
            // wrote.
            bool same = out.length == length;
            for (std::size_t k = 0; same && k < length; ++k) same = buffer[k] == static_cast<unsigned char>(theirs[k]);
            if (!checked(state, same, "writes " + std::string(theirs, length) + ", tavsd another text")) return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            // The timed call has no branch for infinities; the spelling INF is substituted only
            // for the comparison above.
            char buffer[32];
            benchmark::DoNotOptimize(
                std::to_chars(buffer, buffer + 32, static_cast<double>(values[i]), std::chars_format::general));
            benchmark::DoNotOptimize(buffer);
        });
    });
    addNarrow(row, "snprintf %.17g", [](benchmark::State& state) {
        const auto& values = kValues(state);
        for (std::size_t i = 0; i < values.size(); ++i) {
            char theirs[32];
            const double widened = values[i];
            std::snprintf(theirs, sizeof theirs, "%.17g", widened);
            // The value is compared, not the text: 0.1 is written as 0.10000000000000001 and still
            // passes.
            if (!checked(state, std::strtod(theirs, nullptr) == widened, std::string("does not read back: ") + theirs))
                return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[32];
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.17g", static_cast<double>(values[i])));
            benchmark::DoNotOptimize(buffer);
        });
    });
}

// Writers whose layout is not the general one of std::to_chars ({fmt} and
// double-conversion switch to exponents at other magnitudes): their texts
// are checked to read back as the same double.
template <typename Write>
void addShortestPeer(const char* name, Write write) {
    // A static can be named in the lambda below without a capture. This works because each lambda
    // passed as write has its own type, and so its own instance of this function and of kWrite.
    // Two writers passed as function pointers of one type would share the first one's kWrite.
    static const Write kWrite = write;
    addNarrow("double text", name, [](benchmark::State& state) {
        const auto& values = oursValues(state);
        for (std::size_t i = 0; i < values.size(); ++i) {
            char theirs[40];
            const std::size_t length = kWrite(values[i], theirs);
            // The writers return only a length, so the terminator that strtod needs is added here;
            // the array must keep room for it.
            theirs[length] = 0;
            const double back = std::strtod(theirs, nullptr);
            if (!checked(state, std::memcmp(&back, &values[i], sizeof back) == 0,
                         std::string("does not read back: ") + theirs)) {
                return;
            }
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[40];
            benchmark::DoNotOptimize(kWrite(values[i], buffer));
            benchmark::DoNotOptimize(buffer);
        });
    });
}

void registerText() {
    registerTextRow<double, oursValues, SDDoubleToString>("double text");
    addShortestPeer("fmt::format_to FMT_COMPILE", [](double value, char* out) {
        // format_to returns the position after the last character, so the difference is the
        // length. It knows no end of the buffer and relies on the 40 characters that
        // addShortestPeer provides.
        return static_cast<std::size_t>(fmt::format_to(out, FMT_COMPILE("{}"), value) - out);
    });
    // The format string read at run time, the form most code writes.
    addShortestPeer("fmt::format_to", [](double value, char* out) {
        return static_cast<std::size_t>(fmt::format_to(out, fmt::runtime("{}"), value) - out);
    });
    // The ECMAScript layout, but keeping the sign of -0 (as tavsd does).
    addShortestPeer("double-conversion", [](double value, char* out) {
        // Decimal layout is used for exponents from -6 up to but not including 21: 0.000001 stays
        // decimal and 1e-7 does not, while 1e21 becomes 1e+21. The final 6 and 0 concern
        // ToPrecision and have no effect on ToShortest.
        static const double_conversion::DoubleToStringConverter converter(
            double_conversion::DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN, "INF", "NaN", 'e', -6, 21, 6, 0);
        // This size must not exceed the arrays in addShortestPeer.
        double_conversion::StringBuilder builder(out, 40);
        converter.ToShortest(value, &builder);
        return static_cast<std::size_t>(builder.position());
    });
    // The float row gets no shortest-form peers, since addShortestPeer is tied to the double row
    // and its values.
    registerTextRow<float, floatValues, SDFloatToString>("float text");
}

}  // namespace

void registerRealBenchmarks() {
    registerParse();
    registerText();
}

}  // namespace bench
