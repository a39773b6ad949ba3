// duration text to record: optional "-", "P", then numbers each followed by
// its designator, in the order Y, M, D, T, H, M, S.
//
// Each designator is tried once, in that order, against the next designator
// of the text. So an "M" read before any of D, T and H gives months and any
// later "M" gives minutes; "T" is never required ("P1D5M" is five minutes);
// and a designator out of order is not consumed, which leaves text over and
// fails. The result is that of the last integer field, or SD_OK once "S" has
// been read, unless text is left over.
#include "datatypes/converters.h"
#include "datatypes/temporal.h"
#include "tavsd/tavsd.h"

namespace tavsd {

namespace {

struct DurationStep {
    SDChar designator;
    int32_t SDDuration::*present;  // null for "T", which sets nothing
    int32_t SDDuration::*field;
};

// Every designator but the closing "S", whose number is a real.
constexpr DurationStep kIntegerSteps[] = {
    {u'Y', &SDDuration::yearsPresent, &SDDuration::years},
    {u'M', &SDDuration::monthsPresent, &SDDuration::months},
    {u'D', &SDDuration::daysPresent, &SDDuration::days},
    {u'T', nullptr, nullptr},
    {u'H', &SDDuration::hoursPresent, &SDDuration::hours},
    {u'M', &SDDuration::minutesPresent, &SDDuration::minutes},
};

}  // namespace

SDResult SDParseDuration(const SDChar* text, void* value) {
    auto* duration = static_cast<SDDuration*>(value);
    *duration = SDDuration{};
    const SDChar* cur = text;
    if (*cur == u'-') {
        duration->negative = 1;
        ++cur;
    }
    if (*cur != u'P') return SDERR_BADCHAR;
    ++cur;

    SDResult result = SD_OK;
    const SDChar* designator = SDFindFirstOf(cur, kDurationDesignators);
    for (const DurationStep& step : kIntegerSteps) {
        if (*designator != step.designator) continue;
        if (step.field != nullptr) {
            result = SDParseInt32Span(cur, designator, &(duration->*step.field));
            duration->*step.present = 1;
        }
        cur = designator + 1;
        designator = SDFindFirstOf(cur, kDurationDesignators);
    }
    if (*designator == u'S') {
        duration->seconds = SDParseRealSpan(cur, designator);
        duration->secondsPresent = 1;
        result = SD_OK;
        cur = designator + 1;
    }
    // Text after the last designator read, or a number with none after it.
    if (*cur != 0) return SDERR_BADCHAR;
    return result;
}

}  // namespace tavsd

extern "C" SDAPI SDResult SDDurationFromString(const SDChar* text, SDDuration* value) {
    return tavsd::SDParseDuration(text, value);
}
