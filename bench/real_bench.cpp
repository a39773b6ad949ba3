// double rows: SDDoubleFromString on the UTF-16 texts beside fast_float,
// std::from_chars, strtod and libxml2 on the 8-bit copy; SDDoubleToString
// beside std::to_chars (shortest, the same general layout) and
// snprintf("%.17g"), which write 8-bit text.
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

const std::vector<double>& oursValues(const benchmark::State& state) {
    return perSize(state, [&] {
        const auto& texts = doubleTexts(state);
        std::vector<double> read(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) SDDoubleFromString(texts.wide(i), &read[i]);
        return read;
    });
}

// Bit for bit.
template <typename Read>
bool agrees(benchmark::State& state, Read read) {
    const auto& texts = doubleTexts(state);
    const auto& ours = oursValues(state);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double theirs = read(i);
        const bool same = std::memcmp(&theirs, &ours[i], sizeof theirs) == 0;
        if (!same) {
            char text[160];
            std::snprintf(text, sizeof text, "reads %.17g from %s, tavsd %.17g", theirs, texts.narrow(i), ours[i]);
            return checked(state, false, text);
        }
    }
    return true;
}

void registerParse() {
    add("double parse", "ours", [](benchmark::State& state) { parseEach<double, SDDoubleFromString>(state, doubleTexts(state)); });
    add("double parse", "fast_float", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
            double value = 0;
            fast_float::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value);
            return value;
        };
        if (!agrees(state, read)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            double value{};
            benchmark::DoNotOptimize(fast_float::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    add("double parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const auto read = [&](std::size_t i) {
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
    add("double parse", "strtod", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        if (!agrees(state, [&](std::size_t i) { return std::strtod(texts.narrow(i), nullptr); })) return;
        passes(state, texts.size(), [&](std::size_t i) { benchmark::DoNotOptimize(std::strtod(texts.narrow(i), nullptr)); });
    });
    add("double parse", "libxml2", [](benchmark::State& state) {
        const auto& texts = doubleTexts(state);
        const xmlSchemaTypePtr type = libxml2Type(XML_SCHEMAS_DOUBLE);
        // tavsd's value as its shortest text, which reads back exactly.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            char ours[32];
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
            xmlSchemaFreeValue(value);
        });
    });
}

void registerText() {
    add("double text", "ours", [](benchmark::State& state) { formatEach<32, SDDoubleToString>(state, oursValues(state)); });
    add("double text", "to_chars", [](benchmark::State& state) {
        const auto& values = oursValues(state);
        // The same text as ours, character for character.
        for (std::size_t i = 0; i < values.size(); ++i) {
            SDChar buffer[32];
            SDStringRef out{32, buffer};
            SDDoubleToString(&values[i], &out);
            char theirs[32];
            const auto length =
                static_cast<std::size_t>(std::to_chars(theirs, theirs + 32, values[i], std::chars_format::general).ptr - theirs);
            bool same = out.length == length;
            for (std::size_t k = 0; same && k < length; ++k) same = buffer[k] == static_cast<unsigned char>(theirs[k]);
            if (!checked(state, same, "writes " + std::string(theirs, length) + ", tavsd another text")) return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[32];
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + 32, values[i], std::chars_format::general));
            benchmark::DoNotOptimize(buffer);
        });
    });
    add("double text", "snprintf %.17g", [](benchmark::State& state) {
        const auto& values = oursValues(state);
        // Longer text, the same value.
        for (std::size_t i = 0; i < values.size(); ++i) {
            char theirs[32];
            std::snprintf(theirs, sizeof theirs, "%.17g", values[i]);
            if (!checked(state, std::strtod(theirs, nullptr) == values[i], std::string("does not read back: ") + theirs)) return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[32];
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.17g", values[i]));
            benchmark::DoNotOptimize(buffer);
        });
    });
}

}  // namespace

void registerRealBenchmarks() {
    registerParse();
    registerText();
}

}  // namespace bench
