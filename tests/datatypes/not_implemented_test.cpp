/*
 * Runs two tables of converters, parsers first and formatters second, through the library's shared
 * function pointer types and expects a refusal from each entry. The arguments are filled with
 * known contents before each call and compared afterwards, so a converter that writes something
 * and then refuses still fails. A converter that starts doing real work has to leave its table, or
 * this test fails.
 */
#include <array>
#include <cstring>

#include "datatypes/converters.h"
#include "parser_test_support.h"

namespace {

// Each name returns SDERR_NOTIMPLEMENTED at once and touches neither its
// value nor its SDStringRef.
TEST(NotImplemented, EveryNameTouchesNothing) {
    // The element type makes each entry match the common parser signature at compile time.
    // SDIdFromString and SDIdRefFromString have no counterpart in the formatter table below.
    tavsd::internal::FromStringConverter const parsers[] = {SDBase64BinaryFromString,
                                                            SDDecimalFromString,
                                                            SDEntitiesFromString,
                                                            SDGDayFromString,
                                                            SDGMonthDayFromString,
                                                            SDGMonthFromString,
                                                            SDGYearFromString,
                                                            SDGYearMonthFromString,
                                                            SDIdFromString,
                                                            SDIdRefFromString,
                                                            SDIdRefsFromString,
                                                            SDLanguageFromString,
                                                            SDNMTokensFromString,
                                                            SDNegativeIntegerFromString,
                                                            SDNonPositiveIntegerFromString,
                                                            tavsd::internal::parseNotImplemented};
    for (const auto parse : parsers) {
        std::array<unsigned char, 32> value;
        // A nonzero fill also exposes a parser that clears its output before refusing; over zeroed
        // bytes that write would go unnoticed.
        value.fill(0x5A);
        const std::array<unsigned char, 32> before = value;
        EXPECT_EQ(parse(u"123", value.data()), SDERR_NOTIMPLEMENTED);
        EXPECT_EQ(value, before);
    }

    tavsd::internal::ToStringConverter const formatters[] = {SDBase64BinaryToString,
                                                             SDDecimalToString,
                                                             SDEntitiesToString,
                                                             SDGDayToString,
                                                             SDGMonthDayToString,
                                                             SDGMonthToString,
                                                             SDGYearToString,
                                                             SDGYearMonthToString,
                                                             SDIdRefsToString,
                                                             SDLanguageToString,
                                                             SDNMTokensToString,
                                                             SDNegativeIntegerToString,
                                                             SDNonPositiveIntegerToString,
                                                             tavsd::internal::formatNotImplemented};
    for (const auto format : formatters) {
        SDChar buffer[4] = {u'a', u'b', u'c', u'd'};
        // The length covers the whole buffer, which has no terminator. The two digits of 42 would
        // fit in its four units, so lack of room is no reason to refuse.
        SDStringRef out{4, buffer};
        const uint64_t value = 42;
        EXPECT_EQ(format(&value, &out), SDERR_NOTIMPLEMENTED);
        EXPECT_EQ(out.length, 4u);
        EXPECT_EQ(out.text, buffer);
        // Only the four units of the buffer are compared; the literal's fifth unit, its
        // terminator, lies outside sizeof buffer.
        EXPECT_EQ(std::memcmp(buffer, u"abcd", sizeof buffer), 0);
    }
}

}  // namespace
