/*
 * Checks the boolean, hex and text formatters, which differ in where the result lives. Boolean
 * text belongs to the library and string and URI text to the host record, so both must leave the
 * caller's buffer alone at every capacity tried. Hex text depends on the capacity the caller
 * offers.
 */
#include "formatter_checks.h"

using namespace formatter_checks;

namespace {

// Library text: the pointer is replaced, the caller's buffer is never used.
void expectBoolean(uint32_t value, std::string_view text) {
    SCOPED_TRACE(testing::Message() << "value " << value);
    for (uint32_t capacity : {0u, 80u}) {
        Output out(capacity);
        ASSERT_EQ(SDBooleanToString(&value, &out.ref), SD_OK);
        EXPECT_NE(out.ref.text, out.buffer.data());
        ASSERT_EQ(out.ref.length, text.size());
        // Compares one unit more than the length, so the terminator is checked too: "true" has
        // length 4 and five units are read.
        EXPECT_EQ(narrow(out.ref.text, out.ref.length + 1), std::string(text) + '\0');
        EXPECT_TRUE(out.untouched());
    }
}

TEST(BooleanFormatter, NonzeroIsTrue) {
    expectBoolean(0, "false");
    expectBoolean(1, "true");
    expectBoolean(2, "true");
    expectBoolean(0xFFFFFFFFu, "true");
}

TEST(HexBinaryFormatter, WholeBytesMostSignificantFirst) {
    expectFormats(SDHexBinaryToString, 0u, "00", 9);
    expectFormats(SDHexBinaryToString, 0x1Fu, "1F", 9);
    // Three significant digits are padded to two whole bytes.
    expectFormats(SDHexBinaryToString, 0x100u, "0100", 9);
    expectFormats(SDHexBinaryToString, 0xABCu, "0ABC", 9);
    expectFormats(SDHexBinaryToString, 0xFFFFu, "FFFF", 9);
    expectFormats(SDHexBinaryToString, 0x10000u, "010000", 9);
    expectFormats(SDHexBinaryToString, 0xFF0000u, "FF0000", 9);
    expectFormats(SDHexBinaryToString, 0x1000000u, "01000000", 9);
    expectFormats(SDHexBinaryToString, 0x89ABCDEFu, "89ABCDEF", 9);
    expectFormats(SDHexBinaryToString, 0xFFFFFFFFu, "FFFFFFFF", 80);
}

TEST(HexBinaryFormatter, NeedsNineWhateverTheValueAndKeepsLength) {
    // Nine is the eight digits of a full 32-bit value plus the terminator. Zero is refused at 8 as
    // well, although "00" would fit.
    expectTooSmall(SDHexBinaryToString, 0u, 8, 8);
    expectTooSmall(SDHexBinaryToString, 0xFFFFFFFFu, 8, 8);
    expectTooSmall(SDHexBinaryToString, 0x1Fu, 0, 0);
}

TEST(TextFormatter, PointsIntoTheHostRecordWhateverTheCapacity) {
    HostTextFixture host(u"http://example.org/a b");
    for (auto convert : {SDStringToString, SDAnyUriToString}) {
        for (uint32_t capacity : {0u, 3u, 80u}) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity);
            Output out(capacity);
            // The converter receives the address of the record pointer, not the record itself.
            ASSERT_EQ(convert(&host.record, &out.ref), SD_OK);
            EXPECT_EQ(out.ref.text, host.record->text);
            // All 22 units of the URI, with the space counted as it stands and not escaped.
            EXPECT_EQ(out.ref.length, 22u);
            EXPECT_TRUE(out.untouched());
        }
    }
}

TEST(TextFormatter, EmptyHostText) {
    HostTextFixture host(u"");
    Output out(80);
    ASSERT_EQ(SDStringToString(&host.record, &out.ref), SD_OK);
    // Empty text still points into the record instead of becoming null.
    EXPECT_EQ(out.ref.text, host.record->text);
    EXPECT_EQ(out.ref.length, 0u);
}

}  // namespace
