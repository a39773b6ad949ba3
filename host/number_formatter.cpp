// The host's number formatter: the general number format of a double, as
// UTF-16 text, into a string over the caller's storage. The digits and their
// layout come from general_text.cpp (over shortest_digits.cpp), the widening
// from text_widening.cpp; this file holds the objects' rules and the test
// seam.

#include <atomic>
#include <cstring>

#include "short_general_text.h"
#include "shortest_digits.h"
#include "text_widening.h"

// Emits the small operations of the header as exported functions.
#define TAVHOST_DEFINE_FORMAT_OPERATIONS
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

// The test seam: failures still to report, and the text each leaves behind.
constexpr uint32_t kPartialRoom = 64;
std::atomic<uint32_t> failuresLeft{0};
bool failureLeavesPartial = false;
SDChar failurePartial[kPartialRoom] = {};

// Callers may hold the general format's text from an inlined copy of
// HostNumberFormatGeneral, so the text is compared, not its address.
bool isGeneralFormat(const SDChar* format) { return format != nullptr && format[0] == u'G' && format[1] == 0; }

// Takes one of the failures that the seam asked for, if any is left.
bool takeRequestedFailure() {
    uint32_t left = failuresLeft.load(std::memory_order_acquire);
    while (left != 0) {
        if (failuresLeft.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) return true;
    }
    return false;
}

void leaveRequestedPartial(HostString* string) {
    if (!failureLeavesPartial) return;
    uint32_t length = 0;
    while (failurePartial[length] != 0 && length + 1 < string->room) {
        string->text[length] = failurePartial[length];
        ++length;
    }
    string->text[length] = 0;
    string->length = length;
}

}  // namespace

extern "C" {

HOSTAPI int32_t HostFormatNumber(HostNumberFormatter* formatter, double value, const SDChar* format, int32_t replace,
                                 HostString* string) {
    if (failuresLeft.load(std::memory_order_relaxed) != 0 && takeRequestedFailure()) {
        leaveRequestedPartial(string);
        return 0;
    }
    if (formatter->state != HOST_NUMBER_FORMATTER_LIVE || !isGeneralFormat(format)) return 0;

    const uint32_t start = replace ? 0 : string->length;
    const tavhost::ShortText shortText = tavhost::shortGeneralText(value);
    if (shortText.count != 0) {
        if (shortText.count >= string->room - start) return 0;
        tavhost::storeWordText(shortText.characters, shortText.count, string->text + start);
        string->length = start + shortText.count;
        return 1;
    }

    static_assert(tavhost::kGeneralTextRoom >= tavhost::kWidenedSourceRoom, "the widening reads a whole room");
    // Zeroed: the widening reads the whole room, past the text's end.
    char digits[tavhost::kGeneralTextRoom] = {};
    const size_t count = tavhost::writeGeneralText(value, digits);
    if (count >= string->room - start) return 0;

    tavhost::widenWithTerminator(digits, count, string->text + start);
    string->length = start + static_cast<uint32_t>(count);
    return 1;
}

HOSTAPI void HostNumberFormatFailNext(uint32_t count, const SDChar* partial) {
    failureLeavesPartial = partial != nullptr;
    uint32_t length = 0;
    if (partial != nullptr) {
        while (partial[length] != 0 && length + 1 < kPartialRoom) {
            failurePartial[length] = partial[length];
            ++length;
        }
    }
    failurePartial[length] = 0;
    failuresLeft.store(count, std::memory_order_release);
}

}  // extern "C"
