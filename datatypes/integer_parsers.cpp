// Decimal integers of every width: a strict single pass over the text with no
// blanks, no "+" and no range check. Digits accumulate at the value's own
// width, so that they wrap modulo 2^width; a leading "-" (signed kinds only)
// negates at the terminator. On the first unit that is not a digit the
// conversion stops with SDERR_BADCHAR and the value keeps what was
// accumulated before it, without the sign.
//
// This is the plain reading, which reads any text; the parsers at the end
// of this file choose it or the fast reading of integer_fast_path.cpp.
#include <type_traits>

#include "datatypes/converters.h"
#include "datatypes/integer_parsers.h"
#include "datatypes/readings.h"
#include "datatypes/text_primitives.h"

namespace tavsd::internal {
namespace {

template <typename Value, typename Text>
SDResult parseDecimal(Text text, const SDChar* p, Value* value) {
    // Unsigned arithmetic of the same width: wrapping is defined, and the
    // conversion back to a signed Value is two's complement (C++20).
    using Accumulator = std::make_unsigned_t<Value>;
    using Wide = std::conditional_t<(sizeof(Value) < sizeof(unsigned)), unsigned, Accumulator>;

    // The sign is taken without a branch: texts mix signs unpredictably.
    bool negative = false;
    if constexpr (std::is_signed_v<Value>) {
        negative = text.at(p) == u'-';
        p += negative;
    }
    // One test per unit: a digit goes on, anything else ends the number,
    // and only then is it told apart from the terminator.
    Accumulator running = 0;
    SDChar unit;
    for (unsigned digit; (digit = decimalDigitValue(unit = text.at(p))) <= 9; ++p) {
        running = static_cast<Accumulator>(static_cast<Wide>(running) * 10u + digit);
    }
    if (unit != 0) {
        *value = static_cast<Value>(running);
        return SDERR_BADCHAR;
    }
    if (negative) running = static_cast<Accumulator>(0u - static_cast<Wide>(running));
    *value = static_cast<Value>(running);
    return SD_OK;
}

template <typename Value>
SDResult parseDecimalText(const SDChar* text, void* value) {
    return parseDecimal(TerminatedText{}, text, static_cast<Value*>(value));
}

}  // namespace

SDResult parseInt32_plain(const SDChar* text, void* value) { return parseDecimalText<int32_t>(text, value); }
SDResult parseInt16_plain(const SDChar* text, void* value) { return parseDecimalText<int16_t>(text, value); }
SDResult parseInt8_plain(const SDChar* text, void* value) { return parseDecimalText<int8_t>(text, value); }
SDResult parseUInt32_plain(const SDChar* text, void* value) { return parseDecimalText<uint32_t>(text, value); }
SDResult parseUInt16_plain(const SDChar* text, void* value) { return parseDecimalText<uint16_t>(text, value); }
SDResult parseUInt8_plain(const SDChar* text, void* value) { return parseDecimalText<uint8_t>(text, value); }
SDResult parseUInt64_plain(const SDChar* text, void* value) { return parseDecimalText<uint64_t>(text, value); }

SDResult parseInt32(const SDChar* text, void* value) { return readAtLevel<Family::int32>(text, value); }
SDResult parseInt16(const SDChar* text, void* value) { return readAtLevel<Family::int16>(text, value); }
SDResult parseInt8(const SDChar* text, void* value) { return readAtLevel<Family::int8>(text, value); }
SDResult parseUInt32(const SDChar* text, void* value) { return readAtLevel<Family::uint32>(text, value); }
SDResult parseUInt16(const SDChar* text, void* value) { return readAtLevel<Family::uint16>(text, value); }
SDResult parseUInt8(const SDChar* text, void* value) { return readAtLevel<Family::uint8>(text, value); }
SDResult parseUInt64(const SDChar* text, void* value) { return readAtLevel<Family::uint64>(text, value); }

SDResult parseInt32Span(const SDChar* first, const SDChar* last, int32_t* value) {
    return parseDecimal(TextSpan{last}, first, value);
}

}  // namespace tavsd::internal
