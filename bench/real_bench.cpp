// double rows: SDDoubleFromString on the UTF-16 texts beside fast_float,
// std::from_chars, strtod and libxml2 on the 8-bit copy; SDDoubleToString
// and SDFloatToString beside std::to_chars (shortest, the same general
// layout) and snprintf("%.17g"), which write 8-bit text.
#include <fast_float/fast_float.h>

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

const corpus::TextCorpus& doubleTexts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::real>(state);
}

// The corpus's texts as our parser reads them, as Value.
template <typename Value, SDResult (*kParse)(const SDChar*, Value*)>
const std::vector<Value>& parsedValues(const benchmark::State& state) {
    return perSize(state, [&] {
        const auto& texts = doubleTexts(state);
        std::vector<Value> read(texts.size());
        // The result code isn't looked at; entries start at zero, and what the parser leaves in
        // one is what the peers are compared with.
        for (std::size_t i = 0; i < texts.size(); ++i) kParse(texts.wide(i), &read[i]);
        return read;
    });
}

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
        // Tells -0.0 from 0.0, which == would call equal, and lets two NaNs of the same bits
        // agree.
        const bool same = std::memcmp(&theirs, &ours[i], sizeof theirs) == 0;
        if (!same) {
            char text[160];
            std::snprintf(text, sizeof text, "reads %.17g from %s, tavsd %.17g", theirs, texts.narrow(i), ours[i]);
            // Stops at the first difference; callers leave on false before they time anything.
            return checked(state, false, text);
        }
    }
    return true;
}

void registerParse() {
    // The lambdas convert to the plain function pointer that add takes, so they capture nothing
    // and fetch their texts from the state.
    add("double parse", "ours", [](benchmark::State& state) { parseEach<double, SDDoubleFromString>(state, doubleTexts(state)); });
    add("double parse", "fast_float", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
            double value = 0;
            fast_float::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value);
            return value;
        };
        // The whole corpus is checked ahead of passes, so a peer that reads even one value
        // otherwise never reaches the timed part.
        if (!agrees(state, read)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            double value{};
            // Both the result and the value go through DoNotOptimize, or the compiler could drop a
            // conversion whose outcome isn't used.
            benchmark::DoNotOptimize(fast_float::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    add("double parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
            double value = 0;
            // A failed from_chars leaves value at 0, so agrees reports the text unless tavsd read
            // 0 as well, without a look at the error code.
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
    add("double parse", "strtod", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        // strtod takes no length, so it needs the narrow copy to end in a NUL, and it reads the
        // decimal point of the current C locale.
        if (!agrees(state, [&](std::size_t i) { return std::strtod(texts.narrow(i), nullptr); })) return;
        passes(state, texts.size(), [&](std::size_t i) { benchmark::DoNotOptimize(std::strtod(texts.narrow(i), nullptr)); });
    });
    add("double parse", "libxml2", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const xmlSchemaTypePtr type = libxml2Type(XML_SCHEMAS_DOUBLE);
        // tavsd's value as its shortest text, which reads back exactly.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            char ours[32];
            // to_chars writes no NUL, so the string is built from the range up to end; the
            // shortest form of a double takes at most 24 characters.
            const auto end = std::to_chars(ours, ours + sizeof ours, oursValues(state)[i]).ptr;
            if (!libxml2ReadsSame(type, texts.narrow(i), std::string(ours, end))) {
                checked(state, false, std::string("reads ") + texts.narrow(i) + " otherwise than tavsd");
                return;
            }
        }
        passes(state, texts.size(), [&](std::size_t i) {
            xmlSchemaValPtr value = nullptr;
            benchmark::DoNotOptimize(
                xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(texts.narrow(i)), &value, nullptr));
            // A successful parse allocates a value, so releasing it belongs to the timed
            // conversion; without it the loop would leak on each text.
            xmlSchemaFreeValue(value);
        });
    });
}

// The corpus's texts read as floats: the float text row formats them, widened
// to the doubles they equal, so their texts are mostly seventeen digits.
const std::vector<float>& floatValues(const benchmark::State& state) {
    return parsedValues<float, SDFloatFromString>(state);
}

// "double text" and "float text": ours beside std::to_chars of the same
// double (the same text, character for character) and snprintf("%.17g")
// (longer text, the same value).
template <typename Value, const std::vector<Value>& (*kValues)(const benchmark::State&),
          SDResult (*kFormat)(const Value*, SDStringRef*)>
void registerTextRow(const std::string& row) {
    // kValues and kFormat are template parameters rather than arguments because these lambdas
    // can't capture; each pair of them gives its own set of functions.
    add(row, "ours", [](benchmark::State& state) { formatEach<32, kFormat>(state, kValues(state)); });
    add(row, "to_chars", [](benchmark::State& state) {
        const auto& values = kValues(state);
        for (std::size_t i = 0; i < values.size(); ++i) {
            SDChar buffer[32];
            // The length is the buffer's capacity going in and the text's length coming out, which
            // the comparison below relies on.
            SDStringRef out{32, buffer};
            kFormat(&values[i], &out);
            char theirs[32];
            // Widening is exact and picks to_chars for double: 0.1f becomes 0.10000000149011612,
            // where the float overload would write 0.1.
            const double widened = values[i];
            // to_chars spells the infinities that floats overflow to "inf".
            const auto length = std::isinf(widened)
                                    ? static_cast<std::size_t>(std::snprintf(theirs, sizeof theirs, "%s", widened < 0 ? "-INF" : "INF"))
                                    : static_cast<std::size_t>(
                                          std::to_chars(theirs, theirs + 32, widened, std::chars_format::general).ptr - theirs);
            bool same = out.length == length;
            // Compares UTF-16 units with bytes; the cast keeps a char above 127 from turning
            // negative on platforms where char is signed.
            for (std::size_t k = 0; same && k < length; ++k) same = buffer[k] == static_cast<unsigned char>(theirs[k]);
            if (!checked(state, same, "writes " + std::string(theirs, length) + ", tavsd another text")) return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[32];
            // general keeps printf's %g layout; without a format argument to_chars would choose
            // the shorter of fixed and scientific, and the texts could differ from those checked
            // above.
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + 32, static_cast<double>(values[i]),
                                                   std::chars_format::general));
            benchmark::DoNotOptimize(buffer);
        });
    });
    add(row, "snprintf %.17g", [](benchmark::State& state) {
        const auto& values = kValues(state);
        for (std::size_t i = 0; i < values.size(); ++i) {
            char theirs[32];
            const double widened = values[i];
            std::snprintf(theirs, sizeof theirs, "%.17g", widened);
            // Seventeen significant digits identify any double, so the value is compared and not
            // the text: 0.1 is written 0.10000000000000001 and reads back equal. An infinity
            // passes too, as strtod reads "inf".
            if (!checked(state, std::strtod(theirs, nullptr) == widened, std::string("does not read back: ") + theirs)) return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[32];
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.17g", static_cast<double>(values[i])));
            benchmark::DoNotOptimize(buffer);
        });
    });
}

void registerText() {
    registerTextRow<double, oursValues, SDDoubleToString>("double text");
    registerTextRow<float, floatValues, SDFloatToString>("float text");
}

}  // namespace

void registerRealBenchmarks() {
    // This order puts the parse row ahead of the text rows in the table.
    registerParse();
    registerText();
}

}  // namespace bench
