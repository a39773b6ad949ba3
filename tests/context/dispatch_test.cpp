// Attribute value conversion by datatype code: every code in both
// directions against the typed converter it stands for, and codes 58 and 59
// through the schema's callbacks.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>

#include "schema_fixture.h"

namespace contexttest {
namespace {

using FromFn = SDResult (*)(const SDChar*, void*);
using ToFn = SDResult (*)(const void*, SDStringRef*);

// Gives a typed converter the one signature FromFn, so that the table can hold converters of every
// type. The converter is a template argument, so each pair of type and function becomes a function
// of its own whose address fits the table.
template <class T, SDResult (*Convert)(const SDChar*, T*)>
SDResult from(const SDChar* text, void* value) {
    // T must be the type that Convert writes: the cast checks nothing, so a wrong T in the table
    // would go unnoticed if Convert took it.
    return Convert(text, static_cast<T*>(value));
}

// The same for formatters. T may itself be a pointer type, as for texts, and then value is the
// address of a pointer.
template <class T, SDResult (*Convert)(const T*, SDStringRef*)>
SDResult to(const void* value, SDStringRef* out) {
    return Convert(static_cast<const T*>(value), out);
}

// A null entry calls no converter: the test then expects SD_OK and compares against a buffer that
// still holds its fill pattern.
constexpr FromFn kParseNothing = nullptr;  // SD_OK, value untouched
constexpr ToFn kFormatNothing = nullptr;   // SD_OK, text untouched
// The decimal converter stands for every code that answers the way it does, so the table compares
// with its actual result and not with a constant written here.
constexpr FromFn kParseNotImplemented = from<void, SDDecimalFromString>;
constexpr ToFn kFormatNotImplemented = to<void, SDDecimalToString>;
constexpr FromFn kParseText = from<SDChar, SDStringFromString>;
constexpr ToFn kFormatText = to<const SDHostText*, SDStringToString>;

// Names the member of Values that a formatter reads. Values::of turns it into the address to pass,
// so the kind in a row must suit the type its format function casts to.
enum class Value { Raw, Duration, DateTime, Time, Date, Text, Id, IdRef };

// One row for each datatype code. The text is for parsing and the value for formatting; the two
// are independent, so neither direction relies on the output of the other.
struct CodeCase {
    uint32_t code;
    const SDChar* text;  // parsed through the code, and directly
    FromFn parse;
    Value value;  // formatted through the code, and directly
    ToFn format;
};

// Integer texts that wrap differently at every width; bytes that read as a
// different number at every width.
const CodeCase kCodes[] = {
    {0, u"1", kParseNothing, Value::Raw, kFormatNothing},
    {13, u"1", kParseNothing, Value::Raw, kFormatNothing},
    {14, u"-P1Y2M3DT4H5M6.5S", from<SDDuration, SDDurationFromString>, Value::Duration,
     to<SDDuration, SDDurationToString>},
    {15, u"2004-04-12T10:00:00-05:00", from<SDDateTime, SDDateTimeFromString>, Value::DateTime,
     to<SDDateTime, SDDateTimeToString>},
    {16, u"10:20:30.5Z", from<SDTime, SDTimeFromString>, Value::Time, to<SDTime, SDTimeToString>},
    {17, u"2004-04-12+02:00", from<SDDate, SDDateFromString>, Value::Date, to<SDDate, SDDateToString>},
    {18, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {19, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {20, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {21, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {22, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {23, u"true", from<uint32_t, SDBooleanFromString>, Value::Raw, to<uint32_t, SDBooleanToString>},
    {24, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {25, u"8F3A", from<uint32_t, SDHexBinaryFromString>, Value::Raw, to<uint32_t, SDHexBinaryToString>},
    {26, u"1.1", from<float, SDFloatFromString>, Value::Raw, to<float, SDFloatToString>},
    {27, u"1.1", from<double, SDDoubleFromString>, Value::Raw, to<double, SDDoubleToString>},
    {28, u"text", kParseText, Value::Text, kFormatText},
    {29, u"text", kParseText, Value::Text, kFormatText},
    {30, u"text", kParseText, Value::Text, kFormatText},
    {31, u"text", kParseText, Value::Text, kFormatText},
    {32, u"text", kParseText, Value::Text, kFormatText},
    {33, u"text", kParseText, Value::Text, kFormatText},
    {34, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {35, u"text", kParseText, Value::Text, kFormatText},
    {36, u"text", kParseText, Value::Text, kFormatText},
    {37, u"text", kParseText, Value::Text, kFormatText},
    {38, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {39, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {40, u"-99999999999", from<int32_t, SDIntegerFromString>, Value::Raw, to<int32_t, SDIntegerToString>},
    {41, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {42, u"-99999999999", from<int32_t, SDLongFromString>, Value::Raw, to<int32_t, SDLongToString>},
    {43, u"99999999999999999999", from<uint64_t, SDNonNegativeIntegerFromString>, Value::Raw,
     to<uint64_t, SDNonNegativeIntegerToString>},
    {44, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {45, u"-99999999999", from<int32_t, SDIntFromString>, Value::Raw, to<int32_t, SDIntToString>},
    {46, u"-99999999999", from<int16_t, SDShortFromString>, Value::Raw, to<int16_t, SDShortToString>},
    {47, u"-99999999999", from<int8_t, SDByteFromString>, Value::Raw, to<int8_t, SDByteToString>},
    {48, u"99999999999999999999", from<uint64_t, SDPositiveIntegerFromString>, Value::Raw,
     to<uint64_t, SDPositiveIntegerToString>},
    {49, u"99999999999", from<uint32_t, SDUnsignedIntFromString>, Value::Raw, to<uint32_t, SDUnsignedIntToString>},
    {50, u"99999999999", from<uint32_t, SDUnsignedLongFromString>, Value::Raw, to<uint32_t, SDUnsignedLongToString>},
    {51, u"99999999999", from<uint8_t, SDUnsignedByteFromString>, Value::Raw, to<uint8_t, SDUnsignedByteToString>},
    {52, u"99999999999", from<uint16_t, SDUnsignedShortFromString>, Value::Raw, to<uint16_t, SDUnsignedShortToString>},
    {53, u"text", kParseText, Value::Text, kFormatText},
    {54, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {55, u"id", kParseNotImplemented, Value::Id, to<SDIdOwner, SDIdToString>},
    {56, u"id", kParseNotImplemented, Value::IdRef, to<const SDReference*, SDIdRefToString>},
    {57, u"1", kParseNotImplemented, Value::Raw, kFormatNotImplemented},
    {60, u"1", kParseNothing, Value::Raw, kFormatNothing},
    {61, u"1", kParseNothing, Value::Raw, kFormatNothing},
    {62, u"1", kParseNothing, Value::Raw, kFormatNothing},
    {63, u"1", kParseNothing, Value::Raw, kFormatNothing},
};

// The values the formatters read, one of each kind.
struct Values {
    // Builds the values that need more than an initialiser. The pointers set here lead into this
    // same object, so a copy of it would still refer to the original; the test keeps one object
    // and passes addresses only.
    Values() {
        // Exactly eight bytes are copied, which leaves out the terminator of the literal.
        std::memcpy(raw, "\x85\x81\x82\x83\x84\x01\x02\x03", 8);
        // The host's text runs on past the declared array.
        const uint32_t length = 3;
        // The record is laid out by hand: the length at the start, then the units at the offset of
        // the text member. sizeof u"abc" includes the terminator, so four units are copied for a
        // length of 3.
        std::memcpy(text, &length, sizeof length);
        std::memcpy(text + offsetof(SDHostText, text), u"abc", sizeof u"abc");
        textPointer = reinterpret_cast<const SDHostText*>(text);
        owner.reference = &ownerReference;
        referencePointer = &reference;
    }
    // Returns the address a formatter expects for the kind. For Text and IdRef that is the address
    // of a pointer member, because their formatters are instantiated with a pointer type and read
    // through it.
    const void* of(Value kind) const {
        switch (kind) {
            case Value::Raw: return raw;
            case Value::Duration: return &duration;
            case Value::DateTime: return &dateTime;
            case Value::Time: return &time;
            case Value::Date: return &date;
            case Value::Text: return &textPointer;
            case Value::Id: return &owner;
            case Value::IdRef: return &referencePointer;
        }
        // Reached only for a value outside the enumeration, since each enumerator returns above.
        return nullptr;
    }

    // Aligned to 8 because the same bytes are read as every width up to uint64_t and double.
    alignas(8) unsigned char raw[8];
    SDDuration duration{1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7.5};
    SDDateTime dateTime{0, {2004, 4, 12}, {10, 20, 30.5}, {1, 0, 1, 5, 0}};
    SDTime time{{10, 20, 30.5}, {1, 1, 0, 0, 0}};
    SDDate date{0, {2004, 4, 12}, {1, 0, 0, 2, 0}};
    // Raw storage for an SDHostText, larger than the text put in it, and aligned so that the cast
    // in the constructor gives a usable pointer.
    alignas(SDHostText) unsigned char text[32] = {};
    const SDHostText* textPointer = nullptr;
    // Holds 42 where the other reference holds 7, so the Id and IdRef formatters do not read equal
    // data.
    SDReference ownerReference{1, {42}};
    SDIdOwner owner{};
    SDReference reference{1, {7}};
    const SDReference* referencePointer = nullptr;
};

using Dispatch = RegistryTest;

// Runs each row twice, once through the datatype code of an id and once by a direct call, and
// requires equal results and equal buffers.
TEST_F(Dispatch, EveryCodeConvertsLikeItsConverter) {
    const Values values;
    Context context;
    // The context matters only for codes 58 and 59: the others convert alike
    // at any namespace index and with no context at all.
    for (SDContext* through : {context.get(), static_cast<SDContext*>(nullptr)}) {
        // An index that is always empty, a built-in namespace, and the largest value the 12-bit
        // field can hold.
        for (uint32_t ns : {0u, 2u, 4095u}) {
            for (const CodeCase& c : kCodes) {
                SCOPED_TRACE(testing::Message() << "code " << c.code << ", index " << ns);
                // The code sits in the top 6 bits, the namespace index in the next 12 and the
                // number in the low 14. Code 23 at index 2 gives 0x5C008001.
                const SDId id = c.code << 26 | ns << 14 | 1;

                // Both buffers start with the same pattern and are compared whole, so a write of
                // the wrong width shows even when the value itself is right.
                alignas(8) std::array<unsigned char, 128> viaCode, direct;
                viaCode.fill(0x5A);
                direct.fill(0x5A);
                const SDResult parsed = SDAttributeFromString(through, id, c.text, viaCode.data());
                EXPECT_EQ(parsed, c.parse ? c.parse(c.text, direct.data()) : SD_OK);
                EXPECT_EQ(viaCode, direct);

                std::array<SDChar, 64> textViaCode, textDirect;
                textViaCode.fill(u'#');
                textDirect.fill(u'#');
                SDStringRef outViaCode{64, textViaCode.data()};
                SDStringRef outDirect{64, textDirect.data()};
                const SDResult formatted = SDAttributeToString(through, id, values.of(c.value), &outViaCode);
                EXPECT_EQ(formatted, c.format ? c.format(values.of(c.value), &outDirect) : SD_OK);
                EXPECT_EQ(outViaCode.length, outDirect.length);
                // A formatter either fills the caller's buffer or points the result at text it did
                // not copy. In the first case each call must have stayed in its own buffer; in the
                // second both must give the same address.
                if (outDirect.text == textDirect.data()) {
                    EXPECT_EQ(outViaCode.text, textViaCode.data());
                } else {
                    EXPECT_EQ(outViaCode.text, outDirect.text);  // pointed at the value's own text
                }
                // All 64 units are compared, so units written past the reported length count too.
                EXPECT_EQ(textViaCode, textDirect);
            }
        }
    }
}

// Codes 58 and 59 are the ones that need a context: the namespace index in the id picks the schema
// whose callback converts the value.
TEST_F(Dispatch, SchemaCodesGoToTheSchemasCallbacks) {
    ASSERT_EQ(registerSlot(0, {makeSchema(100, u"urn:hundred")}), SD_OK);
    Context context;
    // The lookup appends the schema to the context. Without it index 65 would be empty and the
    // conversions below would find nothing.
    ASSERT_EQ(namespaceIdOf(context, u"urn:hundred"), 65);
    const SDChar* text = u"value";
    int value = 0;
    SDStringRef out{0, nullptr};
    for (uint32_t code : {58u, 59u}) {
        // A result of 7 must come back just as SD_OK does, which shows that the callback's answer
        // is passed on and not translated.
        for (SDResult result : {SD_OK, 7}) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", result " << result);
            callbackResult = result;
            // For code 58 this is 0xE8105234, and the callback must see 0xE8001234: only the
            // namespace field is cleared.
            const SDId id = code << 26 | 65u << 14 | 0x1234;
            const SDId masked = code << 26 | 0x1234;
            EXPECT_EQ(SDAttributeFromString(context, id, text, &value), result);
            EXPECT_STREQ(lastCall.slot, code == 58 ? "attributeFromString58" : "attributeFromString59");
            EXPECT_EQ(lastCall.id, masked);
            // Addresses are compared here, not contents: the callback must get the caller's own
            // pointers.
            EXPECT_EQ(lastCall.first, text);
            EXPECT_EQ(lastCall.second, &value);

            EXPECT_EQ(SDAttributeToString(context, id, &value, &out), result);
            EXPECT_STREQ(lastCall.slot, code == 58 ? "attributeToString58" : "attributeToString59");
            EXPECT_EQ(lastCall.id, masked);
            EXPECT_EQ(lastCall.first, &value);
            EXPECT_EQ(lastCall.second, &out);
        }
    }
    // No schema at the index, or one without these callbacks.
    for (uint32_t ns : {0u, 2u, 4u, 64u, 66u, 4095u}) {
        for (uint32_t code : {58u, 59u}) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", index " << ns);
            // Cleared each time, so that a null slot afterwards proves that neither conversion
            // reached a callback.
            lastCall = {};
            const SDId id = code << 26 | ns << 14 | 1;
            EXPECT_EQ(SDAttributeFromString(context, id, text, &value), SDERR_NOTFOUND);
            EXPECT_EQ(SDAttributeToString(context, id, &value, &out), SDERR_NOTFOUND);
            EXPECT_EQ(lastCall.slot, nullptr);
        }
    }
}

// The id holds code 31, index 2 and number 1, the lang attribute of the XML namespace. Code 31
// copies text, so the value arrives as units.
TEST_F(Dispatch, LangValuesCopyAsText) {
    Context context;
    SDChar buffer[8];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(SDAttributeFromString(context, 0x7C008001u, u"en-GB", buffer), SD_OK);
    // Six units are compared: the five of the text and its terminator.
    EXPECT_EQ(std::u16string_view(buffer, 6), std::u16string_view(u"en-GB", 6));
    // The fill works on bytes, so an untouched unit reads 0x5A5A; this one lies just past the
    // terminator.
    EXPECT_EQ(buffer[6], 0x5A5A);
}

}  // namespace
}  // namespace contexttest
