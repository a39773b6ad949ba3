#include <charconv>
#include <limits>
#include <random>
#include <string>

#include "formatter_checks.h"

using namespace formatter_checks;

namespace {

template <typename Value>
using Converter = SDResult (*)(const Value*, SDStringRef*);

template <typename Value>
std::string reference(Value value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// The text that std::to_chars gives, with the capacity it needs exactly; one
// unit less is refused with the text's length and the buffer untouched.
template <typename Value>
void expectMatchesReference(Converter<Value> convert, Value value) {
    const std::string text = reference(value);
    SCOPED_TRACE(text);
    expectFormats(convert, value, text);
    expectTooSmall(convert, value, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size()));
}

// Values of every digit count: the powers of ten and their neighbours, then
// random values of random bit widths.
template <typename Value>
void expectMatchesReferenceOverWidth(Converter<Value> convert) {
    using Limits = std::numeric_limits<Value>;
    for (Value power = 1;; power = static_cast<Value>(power * 10)) {
        for (Value value : {static_cast<Value>(power - 1), power, static_cast<Value>(power + 1)}) {
            expectMatchesReference(convert, value);
            if constexpr (Limits::is_signed) expectMatchesReference(convert, static_cast<Value>(-value));
        }
        if (power > Limits::max() / 10) break;
    }
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t bits = random() >> (random() % 64);
        expectMatchesReference(convert, static_cast<Value>(bits));
        if (testing::Test::HasFailure()) return;
    }
}

template <typename Value>
void expectMatchesReferenceForEveryValue(Converter<Value> convert) {
    using Limits = std::numeric_limits<Value>;
    for (int64_t value = Limits::min(); value <= Limits::max(); ++value) {
        expectMatchesReference(convert, static_cast<Value>(value));
        if (testing::Test::HasFailure()) return;
    }
}

TEST(IntegerFormatters, LimitsOfEachWidth) {
    expectFormats(SDIntToString, int32_t{-2147483647 - 1}, "-2147483648", 12);
    expectTooSmall(SDIntToString, int32_t{-2147483647 - 1}, 11, 11);
    expectFormats(SDIntToString, int32_t{2147483647}, "2147483647");
    expectFormats(SDShortToString, int16_t{-32768}, "-32768");
    expectFormats(SDByteToString, int8_t{-128}, "-128");
    expectFormats(SDUnsignedByteToString, uint8_t{255}, "255");
    expectFormats(SDUnsignedShortToString, uint16_t{65535}, "65535");
    expectFormats(SDUnsignedLongToString, uint32_t{4294967295u}, "4294967295");
    expectFormats(SDNonNegativeIntegerToString, uint64_t{18446744073709551615u}, "18446744073709551615", 21);
    expectTooSmall(SDNonNegativeIntegerToString, uint64_t{18446744073709551615u}, 20, 20);
}

TEST(IntegerFormatters, ZeroNeedsRoomForDigitAndTerminator) {
    expectTooSmall(SDIntToString, int32_t{0}, 0, 1);
    expectTooSmall(SDIntToString, int32_t{0}, 1, 1);
    expectFormats(SDIntToString, int32_t{0}, "0", 2);
    expectFormats(SDPositiveIntegerToString, uint64_t{0}, "0");
}

TEST(IntegerFormatters, LargerCapacityWritesOnlyTextAndTerminator) {
    expectFormats(SDIntToString, int32_t{-42}, "-42", 80);
    expectFormats(SDNonNegativeIntegerToString, uint64_t{1234567890123}, "1234567890123", 80);
}

TEST(IntegerFormatters, EveryNameOfARowBehavesAlike) {
    for (int32_t value : {0, -1, 7, -2147483647 - 1, 2147483647, 1000000}) {
        expectMatchesReference(SDLongToString, value);
        expectMatchesReference(SDIntegerToString, value);
    }
    for (uint32_t value : {0u, 9u, 10u, 4294967295u}) expectMatchesReference(SDUnsignedIntToString, value);
    for (uint64_t value : {uint64_t{1}, uint64_t{10000000000000000000u}}) {
        expectMatchesReference(SDPositiveIntegerToString, value);
    }
}

TEST(IntegerFormatters, EverySmallValueMatchesToChars) {
    expectMatchesReferenceForEveryValue(SDShortToString);
    expectMatchesReferenceForEveryValue(SDUnsignedShortToString);
    expectMatchesReferenceForEveryValue(SDByteToString);
    expectMatchesReferenceForEveryValue(SDUnsignedByteToString);
}

TEST(IntegerFormatters, WideValuesMatchToChars) {
    expectMatchesReferenceOverWidth(SDIntToString);
    expectMatchesReferenceOverWidth(SDUnsignedLongToString);
    expectMatchesReferenceOverWidth(SDNonNegativeIntegerToString);
}

}  // namespace
