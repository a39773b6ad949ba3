// Integer, hexBinary and boolean rows: tavsd's exported converters on the
// UTF-16 texts beside the standard library (and libxml2, Xerces-C and
// Abseil's SimpleAtoi for int32, {fmt} for int32 text) on the 8-bit copy of
// the same texts.
#include <absl/strings/numbers.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <xercesc/util/XMLString.hpp>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "harness.h"
#include "peers.h"
#include "tavsd/tavsd.h"

namespace bench {
namespace {

// Registers the rows that time reading and writing integers, hexBinary numbers and booleans. For
// the integer and hexBinary types, tavsd's readings of the corpus are both the reference for the
// parse peers and the numbers that the text rows format; the boolean rows call the converters
// directly. Each peer first handles the whole corpus untimed and is compared with tavsd, and a
// mismatch makes its lambda return before passes. Most comparisons go through agrees for parsers
// and writesSame for formatters, while peers whose results cannot be compared that way carry their
// own loop.
const corpus::TextCorpus& int32Texts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::int32>(state);
}
const corpus::TextCorpus& int16Texts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::int16>(state);
}
const corpus::TextCorpus& uint32Texts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::uint32>(state);
}
const corpus::TextCorpus& hexTexts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::hexBinary>(state);
}
const corpus::TextCorpus& booleanTexts(const benchmark::State& state) {
    return textsOf<&corpus::Generators::boolean>(state);
}

// What tavsd reads from each text of a corpus.
template <typename Value, typename Parse>
std::vector<Value> oursRead(const corpus::TextCorpus& texts, Parse parse) {
    // Value appears only in the return type and the body, so callers must name it, and it has to
    // match the pointer type that the converter writes through.
    std::vector<Value> values(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) parse(texts.wide(i), &values[i]);
    return values;
}

// These numbers are what the parse peers are checked against and also what the int32 text rows
// write, so a change in the int32 corpus moves both rows.
const std::vector<int32_t>& int32Values(const benchmark::State& state) {
    return perSize(state, [&] { return oursRead<int32_t>(int32Texts(state), SDIntFromString); });
}
const std::vector<int16_t>& int16Values(const benchmark::State& state) {
    return perSize(state, [&] { return oursRead<int16_t>(int16Texts(state), SDShortFromString); });
}
// The unsigned long of tavsd's names is handled as 32 bits here, whatever width the platform's own
// unsigned long has.
const std::vector<uint32_t>& uint32Values(const benchmark::State& state) {
    return perSize(state, [&] { return oursRead<uint32_t>(uint32Texts(state), SDUnsignedLongFromString); });
}
// Only the number survives, not the digits it was written with: "00" and "0000" both become 0, and
// "ff" and "FF" both become 255. The hexBinary text rows start from these numbers.
const std::vector<uint32_t>& hexValues(const benchmark::State& state) {
    return perSize(state, [&] { return oursRead<uint32_t>(hexTexts(state), SDHexBinaryFromString); });
}

// A peer that reads each 8-bit text into a Value must agree with `ours`.
template <typename Value, typename Read>
bool agrees(benchmark::State& state, const corpus::TextCorpus& texts, const std::vector<Value>& ours, Read read) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // read receives the index, not a text, so a peer can fetch whichever copy it needs: the
        // 8-bit one, or the UTF-16 one as the Xerces row does.
        const Value theirs = read(i);
        if (theirs != ours[i]) {
            // The message is put together only after a mismatch, and the first mismatch ends the
            // comparison.
            return checked(state, false,
                           "reads " + std::to_string(theirs) + " from " + std::string(texts.narrowView(i)) +
                               ", tavsd " + std::to_string(ours[i]));
        }
    }
    return true;
}

// Value selects the from_chars overload and with it the accepted range. Read as int16_t, "40000"
// exceeds 32767, so value keeps its initial 0. In base 16 from_chars expects bare digits without a
// 0x prefix.
template <typename Value>
Value fromChars(const corpus::TextCorpus& texts, std::size_t i, int base = 10) {
    Value value{};
    std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value, base);
    return value;
}

// A formatter peer writes the text that tavsd writes.
template <typename Value, typename Write>
bool writesSame(benchmark::State& state, const std::vector<Value>& values, SDResult (*ours)(const Value*, SDStringRef*),
                Write write) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        SDChar buffer[32];
        // The length is the room in the buffer on the way in and the length of the text on the way
        // out, so it has to be set anew for each value.
        SDStringRef out{32, buffer};
        ours(&values[i], &out);
        char theirs[32];
        const std::size_t length = write(values[i], theirs);
        bool same = out.length == length;
        // The loop starts only if the lengths agree and stops at the first difference. The 8-bit
        // character passes through unsigned char so that its sign cannot affect the comparison
        // with a UTF-16 unit.
        for (std::size_t k = 0; same && k < length; ++k) same = buffer[k] == static_cast<unsigned char>(theirs[k]);
        if (!same)
            return checked(state, false, "writes " + std::string(theirs, length) + " for " + std::to_string(values[i]));
    }
    return true;
}

// Used for the comparison in writesSame, whose array has the 32 characters promised to to_chars
// here; a smaller buffer would let it write past the end. toCharsNarrow cannot be passed in its
// place, because a function pointer loses the default for base and writesSame calls with two
// arguments.
template <typename Value>
std::size_t toChars(Value value, char* out) {
    return static_cast<std::size_t>(std::to_chars(out, out + 32, value).ptr - out);
}

// The peers write 8-bit text, their natural form; tavsd also widens to
// UTF-16, so the peers do the smaller job.
template <typename Value>
std::size_t toCharsNarrow(Value value, char* out, int base = 10) {
    // The callers' buffers must have at least these 24 characters. The longest 32-bit decimal
    // text, -2147483648, takes 11, and base 16 takes at most 8.
    return static_cast<std::size_t>(std::to_chars(out, out + 24, value, base).ptr - out);
}

// The int32 rows have the widest set of peers, and these differ in what they need: a range, a
// terminated string, a schema type or an initialised library.
void registerInt32() {
    add("int32 parse", "ours",
        [](benchmark::State& state) { parseEach<int32_t, SDIntFromString>(state, int32Texts(state)); });
    addNarrow("int32 parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = int32Texts(state);
        if (!agrees(state, texts, int32Values(state), [&](std::size_t i) { return fromChars<int32_t>(texts, i); }))
            return;
        passes(state, texts.size(), [&](std::size_t i) {
            int32_t value{};
            // The status struct and the number are both marked as used, so the compiler can remove
            // neither the range check nor the digits' conversion.
            benchmark::DoNotOptimize(std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    addNarrow("int32 parse", "strtol", [](benchmark::State& state) {
        const auto& texts = int32Texts(state);
        // strtol relies on the terminator of the narrow text. The fixed base 10 keeps a leading
        // zero from meaning octal: "010" is 10, where base 0 would give 8. Its result is a long,
        // whose width depends on the platform, hence the cast for the comparison.
        if (!agrees(state, texts, int32Values(state),
                    [&](std::size_t i) { return static_cast<int32_t>(std::strtol(texts.narrow(i), nullptr, 10)); })) {
            return;
        }
        passes(state, texts.size(),
               [&](std::size_t i) { benchmark::DoNotOptimize(std::strtol(texts.narrow(i), nullptr, 10)); });
    });
    addNarrow("int32 parse", "libxml2", [](benchmark::State& state) {
        const auto& texts = int32Texts(state);
        const xmlSchemaTypePtr type = libxml2Type(XML_SCHEMAS_INT);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // agrees cannot serve here because it needs the peer's reading as a number; tavsd's
            // number is turned into decimal text instead and the two texts are compared as schema
            // values.
            if (!libxml2ReadsSame(type, texts.narrow(i), std::to_string(int32Values(state)[i]))) {
                checked(state, false, "reads " + std::string(texts.narrowView(i)) + " otherwise than tavsd");
                return;
            }
        }
        passes(state, texts.size(), [&](std::size_t i) {
            // Each call yields an allocated value that has to be released before the next one, so
            // the measured time covers memory handling as well as parsing.
            xmlSchemaValPtr value = nullptr;
            benchmark::DoNotOptimize(
                xmlSchemaValPredefTypeNode(type, reinterpret_cast<const xmlChar*>(texts.narrow(i)), &value, nullptr));
            xmlSchemaFreeValue(value);
        });
    });
    // SimpleAtoi also takes spaces around the number and a "+"; the corpus
    // has neither, so it reads every text.
    addNarrow("int32 parse", "absl::SimpleAtoi", [](benchmark::State& state) {
        const auto& texts = int32Texts(state);
        // Acceptance is tested on its own because agrees sees only the number. A text that is
        // rejected with value at 0 would otherwise pass wherever tavsd also read 0.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            int32_t value = 0;
            if (!absl::SimpleAtoi(absl::string_view(texts.narrow(i), texts.length(i)), &value)) {
                checked(state, false, "rejects " + std::string(texts.narrowView(i)));
                return;
            }
        }
        // The status can be dropped here, since the loop above has already returned if any text
        // was rejected.
        const auto read = [&](std::size_t i) {
            int32_t value = 0;
            (void)absl::SimpleAtoi(absl::string_view(texts.narrow(i), texts.length(i)), &value);
            return value;
        };
        if (!agrees(state, texts, int32Values(state), read)) return;
        passes(state, texts.size(), [&](std::size_t i) {
            int32_t value{};
            benchmark::DoNotOptimize(absl::SimpleAtoi(absl::string_view(texts.narrow(i), texts.length(i)), &value));
            benchmark::DoNotOptimize(value);
        });
    });
    add("int32 parse", "xerces", [](benchmark::State& state) {
        // This must come before the first parseInt, which by default uses the memory manager that
        // Xerces sets up during initialisation. It stays outside the timed loop.
        useXerces();
        const auto& texts = int32Texts(state);
        // parseInt takes the UTF-16 text itself.
        if (!agrees(state, texts, int32Values(state),
                    [&](std::size_t i) { return static_cast<int32_t>(xercesc::XMLString::parseInt(texts.wide(i))); })) {
            return;
        }
        // The timed call keeps parseInt's own int; the cast to int32_t is needed only for the
        // comparison.
        passes(state, texts.size(),
               [&](std::size_t i) { benchmark::DoNotOptimize(xercesc::XMLString::parseInt(texts.wide(i))); });
    });

    add("int32 text", "ours",
        [](benchmark::State& state) { formatEach<16, SDIntToString>(state, int32Values(state)); });
    addNarrow("int32 text", "to_chars", [](benchmark::State& state) {
        const auto& values = int32Values(state);
        // The check writes through toChars and the timed loop through toCharsNarrow. Both make the
        // same to_chars call in base 10 and differ only in the size of the buffer they promise.
        if (!writesSame(state, values, SDIntToString, toChars<int32_t>)) {
            return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[24];
            benchmark::DoNotOptimize(toCharsNarrow(values[i], buffer));
            benchmark::DoNotOptimize(buffer);
        });
    });
    addNarrow("int32 text", "fmt::format_to FMT_COMPILE", [](benchmark::State& state) {
        const auto& values = int32Values(state);
        // One lambda serves for both the check and the timing, so the code that is compared is the
        // code that is measured. format_to is given no end, so the caller's buffer must hold the
        // longest text, 11 characters.
        const auto write = [](int32_t value, char* out) {
            return static_cast<std::size_t>(fmt::format_to(out, FMT_COMPILE("{}"), value) - out);
        };
        if (!writesSame(state, values, SDIntToString, write)) return;
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[24];
            benchmark::DoNotOptimize(write(values[i], buffer));
            benchmark::DoNotOptimize(buffer);
        });
    });
}

// The 16-bit and the unsigned 32-bit rows follow one pattern: the element type of the values
// vector has to match the tavsd converter, and it also picks the overload of the standard
// function.
void registerNarrowIntegers() {
    add("short parse", "ours",
        [](benchmark::State& state) { parseEach<int16_t, SDShortFromString>(state, int16Texts(state)); });
    addNarrow("short parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = int16Texts(state);
        if (!agrees(state, texts, int16Values(state), [&](std::size_t i) { return fromChars<int16_t>(texts, i); }))
            return;
        passes(state, texts.size(), [&](std::size_t i) {
            // The type matters: with int16_t, from_chars also checks the range -32768 to 32767,
            // which an int here would skip.
            int16_t value{};
            benchmark::DoNotOptimize(std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    add("short text", "ours",
        [](benchmark::State& state) { formatEach<16, SDShortToString>(state, int16Values(state)); });
    addNarrow("short text", "to_chars", [](benchmark::State& state) {
        const auto& values = int16Values(state);
        if (!writesSame(state, values, SDShortToString, toChars<int16_t>)) {
            return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[24];
            // Value is deduced from the vector's element, so this calls to_chars with an int16_t,
            // as the check does.
            benchmark::DoNotOptimize(toCharsNarrow(values[i], buffer));
            benchmark::DoNotOptimize(buffer);
        });
    });

    add("unsigned long parse", "ours",
        [](benchmark::State& state) { parseEach<uint32_t, SDUnsignedLongFromString>(state, uint32Texts(state)); });
    addNarrow("unsigned long parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = uint32Texts(state);
        // For an unsigned type from_chars recognises no minus sign, so a text such as "-1" would
        // leave 0 and be compared as that.
        if (!agrees(state, texts, uint32Values(state), [&](std::size_t i) { return fromChars<uint32_t>(texts, i); }))
            return;
        passes(state, texts.size(), [&](std::size_t i) {
            uint32_t value{};
            benchmark::DoNotOptimize(std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value));
            benchmark::DoNotOptimize(value);
        });
    });
    add("unsigned long text", "ours",
        [](benchmark::State& state) { formatEach<16, SDUnsignedLongToString>(state, uint32Values(state)); });
    addNarrow("unsigned long text", "to_chars", [](benchmark::State& state) {
        const auto& values = uint32Values(state);
        if (!writesSame(state, values, SDUnsignedLongToString, toChars<uint32_t>)) {
            return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[24];
            benchmark::DoNotOptimize(toCharsNarrow(values[i], buffer));
            benchmark::DoNotOptimize(buffer);
        });
    });
}

// The hexBinary and boolean values both travel as uint32_t. Their peers need checks of different
// kinds: equal numbers for hexBinary parsing, a round trip for hexBinary text and a plain
// comparison for booleans.
void registerHexAndBoolean() {
    add("hexBinary parse", "ours",
        [](benchmark::State& state) { parseEach<uint32_t, SDHexBinaryFromString>(state, hexTexts(state)); });
    addNarrow("hexBinary parse", "from_chars", [](benchmark::State& state) {
        const auto& texts = hexTexts(state);
        // Base 16 takes digits of either case, so "ff" and "FF" both give 255.
        if (!agrees(state, texts, hexValues(state), [&](std::size_t i) { return fromChars<uint32_t>(texts, i, 16); }))
            return;
        passes(state, texts.size(), [&](std::size_t i) {
            uint32_t value{};
            benchmark::DoNotOptimize(std::from_chars(texts.narrow(i), texts.narrow(i) + texts.length(i), value, 16));
            benchmark::DoNotOptimize(value);
        });
    });
    // to_chars writes lower case without the byte padding, so its text is
    // not tavsd's; it is the nearest standard writer all the same.
    add("hexBinary text", "ours",
        [](benchmark::State& state) { formatEach<16, SDHexBinaryToString>(state, hexValues(state)); });
    addNarrow("hexBinary text", "to_chars", [](benchmark::State& state) {
        const auto& values = hexValues(state);
        for (std::size_t i = 0; i < values.size(); ++i) {
            char buffer[24];
            // The number 10 is written as "a", where the corpus may have "0A". The texts are
            // therefore not compared; the loop reads each one back instead.
            const std::size_t length = toCharsNarrow(values[i], buffer, 16);
            uint32_t back = 0;
            std::from_chars(buffer, buffer + length, back, 16);
            // Eight is the most digits a 32-bit number can need, as in deadbeef; a longer text
            // would mean that more than the plain digits was written.
            if (!checked(state, back == values[i] && length <= 8, "to_chars hex does not read back")) return;
        }
        passes(state, values.size(), [&](std::size_t i) {
            char buffer[24];
            benchmark::DoNotOptimize(toCharsNarrow(values[i], buffer, 16));
            benchmark::DoNotOptimize(buffer);
        });
    });

    add("boolean parse", "ours",
        [](benchmark::State& state) { parseEach<uint32_t, SDBooleanFromString>(state, booleanTexts(state)); });
    // The plainest standard reading: compare the text with "false".
    add("boolean parse", "u16string_view ==", [](benchmark::State& state) {
        const auto& texts = booleanTexts(state);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            uint32_t ours;
            SDBooleanFromString(texts.wide(i), &ours);
            // Any text but "false" counts as 1, so this matches a real parser only where false is
            // never spelled another way, such as "0". The loop tests that for each text before
            // timing.
            const uint32_t theirs = std::u16string_view(texts.wide(i)) == u"false" ? 0 : 1;
            if (!checked(state, ours == theirs, "boolean reading differs")) return;
        }
        passes(state, texts.size(), [&](std::size_t i) {
            // Building the view walks the text to its terminator, and that walk is part of the
            // measured time. "true" already differs from "false" in length, 4 against 5.
            uint32_t value = std::u16string_view(texts.wide(i)) == u"false" ? 0 : 1;
            benchmark::DoNotOptimize(value);
        });
    });
    add("boolean text", "ours", [](benchmark::State& state) {
        const auto& texts = booleanTexts(state);
        // The booleans are parsed here, ahead of passes, so the row measures writing alone.
        std::vector<uint32_t> values(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) SDBooleanFromString(texts.wide(i), &values[i]);
        passes(state, values.size(), [&](std::size_t i) {
            SDChar buffer[8];
            // Built afresh for each value because the length is replaced by that of the text
            // written. Kept after "true" it would offer 4 units, too few for the 5 of "false".
            SDStringRef out{8, buffer};
            benchmark::DoNotOptimize(SDBooleanToString(&values[i], &out));
            benchmark::DoNotOptimize(out);
        });
    });
}

}  // namespace

// The entry point of these rows, outside the unnamed namespace so that other sources can call it.
// It only registers; no text is parsed until a row runs.
void registerScalarBenchmarks() {
    registerInt32();
    registerNarrowIntegers();
    registerHexAndBoolean();
}

}  // namespace bench
