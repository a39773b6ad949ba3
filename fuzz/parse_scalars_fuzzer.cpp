// Boolean, hexBinary, every integer width and the text copy on arbitrary
// UTF-16 text, each held against a small model of its rules: the value
// starts at zero, digits accumulate at the value's own width (wrapping), a
// leading '-' is the only sign (signed kinds), and the first other unit ends
// the scan with SDERR_BADCHAR and the running value without its sign. The
// integer parsers' fast path is also held against their plain twins.
#include <cstring>
#include <type_traits>

#include "datatypes/converters.h"
#include "datatypes/integer_parsers.h"
#include "fuzz_support.h"
#include "reading_paths.h"
#include "tavsd/tavsd.h"

namespace {

struct IntegerModel {
    SDResult result;
    uint64_t value;  // the stored value, reduced to the kind's width
};

IntegerModel modelDecimal(const SDChar* text, unsigned width, bool isSigned) {
    const uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
    size_t i = 0;
    bool negative = false;
    if (isSigned && text[0] == u'-') {
        negative = true;
        i = 1;
    }
    uint64_t value = 0;
    for (; text[i] != 0; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return {SDERR_BADCHAR, value};
        value = (value * 10 + (text[i] - u'0')) & mask;
    }
    if (negative) value = (0 - value) & mask;
    return {SD_OK, value};
}

IntegerModel modelHex(const SDChar* text) {
    uint32_t value = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        const SDChar c = text[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            return {SDERR_BADCHAR, value};
        value = (value << 4) | digit;
    }
    return {SD_OK, value};
}

template <class T>
uint64_t bits(T value) {
    using Unsigned = std::make_unsigned_t<T>;
    return static_cast<Unsigned>(value);
}

// Runs one exported integer parser on the text, in an exact-size value
// block, and compares it with the model.
template <class T>
void checkDecimal(SDResult (*parse)(const SDChar*, T*), const SDChar* text) {
    std::unique_ptr<T> value(new T);
    std::memset(value.get(), 0xA5, sizeof(T));
    const SDResult result = parse(text, value.get());
    const IntegerModel model = modelDecimal(text, 8 * sizeof(T), std::is_signed_v<T>);
    FUZZ_CHECK(result == model.result);
    FUZZ_CHECK(bits(*value) == model.value);
}

void checkBoolean(const SDChar* text) {
    uint32_t value = 0xA5A5A5A5u;
    FUZZ_CHECK(SDBooleanFromString(text, &value) == SD_OK);
    const char16_t* word = u"false";
    size_t i = 0;
    while (text[i] != 0 && text[i] == word[i]) ++i;
    const bool isFalse = text[i] == 0 && word[i] == 0;
    FUZZ_CHECK(value == (isFalse ? 0u : 1u));
}

void checkHex(const SDChar* text) {
    uint32_t value = 0xA5A5A5A5u;
    const SDResult result = SDHexBinaryFromString(text, &value);
    const IntegerModel model = modelHex(text);
    FUZZ_CHECK(result == model.result);
    FUZZ_CHECK(value == model.value);
}

// The copy fills exactly length + 1 units; the block has no more room.
void checkTextCopy(const fuzz::Utf16Text& input) {
    for (auto copy : {SDStringFromString, SDAnyUriFromString}) {
        std::unique_ptr<SDChar[]> out(new SDChar[input.length() + 1]);
        FUZZ_CHECK(copy(input.text(), out.get()) == SD_OK);
        FUZZ_CHECK(std::memcmp(out.get(), input.text(), (input.length() + 1) * sizeof(SDChar)) == 0);
    }
}

// The integer parsers' readings agree with their plain twins on every path
// (each fast reading that does not decline, each parser at each processor
// level), value bytes and result, with the text at each place of a unit in
// its 64-byte block and the input's own units as garbage around it.
void checkFastPathAgainstPlain(const fuzz::Utf16Text& input) {
    static constexpr fuzz::ScalarKind kKinds[] = {
        {tavsd::internal::Family::int32, tavsd::internal::parseInt32, tavsd::internal::parseInt32_plain, 4},
        {tavsd::internal::Family::int16, tavsd::internal::parseInt16, tavsd::internal::parseInt16_plain, 2},
        {tavsd::internal::Family::int8, tavsd::internal::parseInt8, tavsd::internal::parseInt8_plain, 1},
        {tavsd::internal::Family::uint32, tavsd::internal::parseUInt32, tavsd::internal::parseUInt32_plain, 4},
        {tavsd::internal::Family::uint16, tavsd::internal::parseUInt16, tavsd::internal::parseUInt16_plain, 2},
        {tavsd::internal::Family::uint8, tavsd::internal::parseUInt8, tavsd::internal::parseUInt8_plain, 1},
        {tavsd::internal::Family::uint64, tavsd::internal::parseUInt64, tavsd::internal::parseUInt64_plain, 8}};
    fuzz::checkScalarPathsAtEveryPlace(input, kKinds, 32);
}

// The span form reads a piece as if it ended in a terminator.
void checkInt32Span(const fuzz::Utf16Text& input) {
    const size_t n = input.length();
    const size_t first = n == 0 ? 0 : input[0] % (n + 1);
    const size_t last = first + (n == 0 ? 0 : input[n - 1] % (n - first + 1));
    auto piece = fuzz::terminatedCopy(input.text() + first, last - first);
    int32_t fromSpan = 0x5A5A5A5A;
    int32_t fromCopy = 0x1B1B1B1B;
    const SDResult spanResult = tavsd::internal::parseInt32Span(input.text() + first, input.text() + last, &fromSpan);
    FUZZ_CHECK(spanResult == SDLongFromString(piece.get(), &fromCopy));
    FUZZ_CHECK(fromSpan == fromCopy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Utf16Text input(data, size);
    const SDChar* text = input.text();

    checkBoolean(text);
    checkHex(text);
    for (auto parse : {SDLongFromString, SDIntegerFromString, SDIntFromString}) checkDecimal(parse, text);
    checkDecimal(SDShortFromString, text);
    checkDecimal(SDByteFromString, text);
    for (auto parse : {SDUnsignedLongFromString, SDUnsignedIntFromString}) checkDecimal(parse, text);
    checkDecimal(SDUnsignedShortFromString, text);
    checkDecimal(SDUnsignedByteFromString, text);
    for (auto parse : {SDNonNegativeIntegerFromString, SDPositiveIntegerFromString}) checkDecimal(parse, text);
    checkTextCopy(input);
    checkInt32Span(input);
    checkFastPathAgainstPlain(input);
    return 0;
}
