// duration parser: the designator order, how "M" and "T" are read, the
// result rule and the partial record after SDERR_BADCHAR.
#include <gtest/gtest.h>

#include <string>

#include "temporal_checks.h"

namespace {

using temporal_checks::expectParses;
using temporal_checks::expectRejects;

using temporal_checks::duration;

constexpr int32_t kNegative = 1;

TEST(DurationParser, AcceptsEveryField) {
    // In the expected lists 'M' stands for months and 'm' for minutes, since the text writes both
    // as "M".
    expectParses(SDDurationFromString, u"P1Y2M3DT4H5M6.5S",
                 duration({{'Y', 1}, {'M', 2}, {'D', 3}, {'H', 4}, {'m', 5}, {'S', 6.5}}));
    expectParses(SDDurationFromString, u"-P5D", duration({{'D', 5}}, kNegative));
    expectParses(SDDurationFromString, u"P", duration({}));
    expectParses(SDDurationFromString, u"PT", duration({}));
    expectParses(SDDurationFromString, u"-P", duration({}, kNegative));
    // Without "T" seconds are still read; a "T" with nothing after it, as in "P1DT" below, is
    // accepted too.
    expectParses(SDDurationFromString, u"P1S", duration({{'S', 1}}));
    expectParses(SDDurationFromString, u"PT0.25S", duration({{'S', 0.25}}));
    expectParses(SDDurationFromString, u"P1DT", duration({{'D', 1}}));
    // Fields carry their own sign and wrap at 32 bits.
    expectParses(SDDurationFromString, u"P-5D", duration({{'D', -5}}));
    // 2147483648 is 2^31, one above the largest int32_t, and comes out as -2^31.
    expectParses(SDDurationFromString, u"P2147483648Y", duration({{'Y', -2147483648.0}}));
    expectParses(SDDurationFromString, u"PT-1.5S", duration({{'S', -1.5}}));
}

TEST(DurationParser, ReadsMAsMonthsOnlyBeforeDaysTAndHours) {
    expectParses(SDDurationFromString, u"P5M", duration({{'M', 5}}));
    expectParses(SDDurationFromString, u"P1Y5M", duration({{'Y', 1}, {'M', 5}}));
    expectParses(SDDurationFromString, u"PT5M", duration({{'m', 5}}));
    // After days an "M" can no longer be months, so 5 lands in the minutes though no "T" was
    // written.
    expectParses(SDDurationFromString, u"P1D5M", duration({{'D', 1}, {'m', 5}}));
    expectParses(SDDurationFromString, u"P5H", duration({{'H', 5}}));
    expectParses(SDDurationFromString, u"P5H6M", duration({{'H', 5}, {'m', 6}}));
    // The first "M" fills the months; the second finds them taken and is read as minutes.
    expectParses(SDDurationFromString, u"P1M1M", duration({{'M', 1}, {'m', 1}}));
    expectParses(SDDurationFromString, u"P1Y2M3M", duration({{'Y', 1}, {'M', 2}, {'m', 3}}));
    expectParses(SDDurationFromString, u"P1MT1M", duration({{'M', 1}, {'m', 1}}));
}

TEST(DurationParser, RejectsDesignatorsOutOfOrderAndLeftovers) {
    expectRejects(SDDurationFromString, u"", SDERR_BADCHAR, duration({}));
    expectRejects(SDDurationFromString, u"5Y", SDERR_BADCHAR, duration({}));
    expectRejects(SDDurationFromString, u"pT1S", SDERR_BADCHAR, duration({}));
    // The first "-" is already recorded when the second is met in place of "P", so the sign flag
    // stays set in the rejected record.
    expectRejects(SDDurationFromString, u"--P1D", SDERR_BADCHAR, duration({}, kNegative));
    expectRejects(SDDurationFromString, u"P5", SDERR_BADCHAR, duration({}));
    // A number with no designator after it is not stored: 3 leaves no trace, while the finished
    // years stay.
    expectRejects(SDDurationFromString, u"P5Y3", SDERR_BADCHAR, duration({{'Y', 5}}));
    expectRejects(SDDurationFromString, u"PT5D", SDERR_BADCHAR, duration({}));
    expectRejects(SDDurationFromString, u"P1D2Y", SDERR_BADCHAR, duration({{'D', 1}}));
    expectRejects(SDDurationFromString, u"PTT", SDERR_BADCHAR, duration({}));
    // Hours have been read, so the first "M" is minutes and the second has no field left.
    expectRejects(SDDurationFromString, u"PT1H2M3M", SDERR_BADCHAR, duration({{'H', 1}, {'m', 2}}));
    expectRejects(SDDurationFromString, u"PT5S3", SDERR_BADCHAR, duration({{'S', 5}}));
    expectRejects(SDDurationFromString, u"PT5S6S", SDERR_BADCHAR, duration({{'S', 5}}));
}

TEST(DurationParser, ReportsTheLastIntegerFieldUnlessSecondsFollow) {
    // The 5 is stored although "x" spoils the field, and the error stands because no later integer
    // field replaces it; in "P5xY3D" below, the sound 3D does replace it and the result is SD_OK.
    expectRejects(SDDurationFromString, u"P5xY", SDERR_BADCHAR, duration({{'Y', 5}}));
    expectRejects(SDDurationFromString, u"P5Y3xD", SDERR_BADCHAR, duration({{'Y', 5}, {'D', 3}}));
    expectParses(SDDurationFromString, u"P5xY3D", duration({{'Y', 5}, {'D', 3}}));
    expectParses(SDDurationFromString, u"P5Y3xDT4H", duration({{'Y', 5}, {'D', 3}, {'H', 4}}));
    // "S" makes the result SD_OK, whatever came before and whatever its number.
    expectParses(SDDurationFromString, u"P5xYT1S", duration({{'Y', 5}, {'S', 1}}));
    // No number at all before "S" reads as 0.
    expectParses(SDDurationFromString, u"P5YxS", duration({{'Y', 5}, {'S', 0}}));
}

TEST(DurationParser, ReadsLongTextsInFull) {
    const std::u16string zeros(70, u'0');
    // Leading zeros and trailing fraction zeros leave the values alone, so this 220-unit text
    // reads as 1, 2 and 2.5.
    expectParses(SDDurationFromString, u"P" + zeros + u"1YT" + zeros + u"2H2.5" + zeros + u"S",
                 duration({{'Y', 1}, {'H', 2}, {'S', 2.5}}));
    expectRejects(SDDurationFromString, u"P" + zeros + u"1Y" + zeros, SDERR_BADCHAR, duration({{'Y', 1}}));
}

}  // namespace
