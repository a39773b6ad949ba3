// The host's shortest digits writer against std::to_chars, byte for byte, on
// every input. The writer's output room is a heap block of exactly the size
// it asks for, so AddressSanitizer sees a write past it. Where the short
// general text takes the value, its text must be the same, and each way of
// storing it must write exactly that text and its terminator into a block
// of exactly their size.
//
// Input: the first eight bytes (zero-padded) are a double's bits, the first
// four a float's (checked widened), and the whole input read as text by
// std::from_chars, when it holds a number, is a third value: so the corpus
// can hold short decimals as a document writes them ("23.45", "1e-7").
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "processor_level.h"
#include "short_general_text.h"
#include "shortest_digits.h"
#include "text_widening.h"

namespace {

std::string reference(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general).ptr);
}

using WordStore = void (*)(uint64_t, size_t, SDChar*);

void checkWordStore(WordStore store, const tavhost::ShortText& text, const std::string& expected) {
    const std::unique_ptr<SDChar[]> units(new SDChar[text.count + 1]);
    store(text.characters, text.count, units.get());
    for (size_t i = 0; i < text.count; ++i) FUZZ_CHECK(units[i] == static_cast<unsigned char>(expected[i]));
    FUZZ_CHECK(units[text.count] == 0);
}

void checkShortText(double value, const std::string& expected) {
    const tavhost::ShortText text = tavhost::shortGeneralText(value);
    if (text.count == 0) return;
    char bytes[8];
    std::memcpy(bytes, &text.characters, sizeof bytes);
    FUZZ_CHECK(text.count == expected.size());
    FUZZ_CHECK(std::memcmp(bytes, expected.data(), text.count) == 0);
    checkWordStore(tavhost::storeWordText_plain, text, expected);
    checkWordStore(tavhost::storeWordText, text, expected);
    if (tavhost::detectedProcessorLevel() >= tavhost::ProcessorLevel::avx512) {
        checkWordStore(tavhost::storeWordText_avx512, text, expected);
    }
}

void checkValue(double value) {
    const std::unique_ptr<char[]> room(new char[tavhost::kGeneralTextRoom]);
    const size_t length = tavhost::writeGeneralText(value, room.get());
    const std::string expected = reference(value);
    FUZZ_CHECK(length == expected.size());
    FUZZ_CHECK(std::memcmp(room.get(), expected.data(), length) == 0);
    checkShortText(value, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double asDouble;
    std::memcpy(&asDouble, bytes, sizeof asDouble);
    checkValue(asDouble);
    float asFloat;
    std::memcpy(&asFloat, bytes, sizeof asFloat);
    checkValue(static_cast<double>(asFloat));

    const char* text = reinterpret_cast<const char*>(data);
    double read = 0;
    const std::from_chars_result parsed = std::from_chars(text, text + size, read);
    if (parsed.ec == std::errc{}) checkValue(read);
    return 0;
}
