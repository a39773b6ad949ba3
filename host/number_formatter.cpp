// The host's number formatter: the general number format of a double, as
// UTF-16 text, into a string that lives in the caller's storage.

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

#include "tavsd/tavhost.h"

namespace {

// Marks a created formatter; a destroyed or never created one holds anything else.
constexpr uint32_t kFormatterLive = 0x4E554D46u;
constexpr SDChar kGeneralFormat[] = u"G";

// More than the longest general text (24 characters).
constexpr size_t kDigitRoom = 32;

// The test seam: failures still to report, and the text each leaves behind.
std::atomic<uint32_t> failuresLeft{0};
bool failureLeavesPartial = false;
SDChar failurePartial[HOST_STRING_ROOM] = {};

bool isGeneralFormat(const SDChar* format) {
    if (format == kGeneralFormat) return true;
    if (format == nullptr) return false;
    return format[0] == kGeneralFormat[0] && format[1] == 0;
}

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
    while (failurePartial[length] != 0) {
        string->text[length] = failurePartial[length];
        ++length;
    }
    string->text[length] = 0;
    string->length = length;
}

// The general format as 8-bit text; returns the number of characters.
size_t formatGeneral(double value, char* digits) {
    if (std::isnan(value)) {
        std::memcpy(digits, "NaN", 3);
        return 3;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            std::memcpy(digits, "-INF", 4);
            return 4;
        }
        std::memcpy(digits, "INF", 3);
        return 3;
    }
    // Shortest round-trip digits in %g layout; never fails in this room.
    const std::to_chars_result written =
        std::to_chars(digits, digits + kDigitRoom, value, std::chars_format::general);
    return static_cast<size_t>(written.ptr - digits);
}

}  // namespace

extern "C" {

HOSTAPI void HostStringCreate(HostString* string) {
    string->length = 0;
    string->text[0] = 0;
}

HOSTAPI void HostStringDestroy(HostString* string) {
    string->length = 0;
    string->text[0] = 0;
}

HOSTAPI uint32_t HostStringLength(const HostString* string) { return string->length; }

HOSTAPI const SDChar* HostStringValue(const HostString* string) { return string->text; }

HOSTAPI void HostNumberFormatterCreate(HostNumberFormatter* formatter) { formatter->state = kFormatterLive; }

HOSTAPI void HostNumberFormatterDestroy(HostNumberFormatter* formatter) { formatter->state = 0; }

HOSTAPI const SDChar* HostNumberFormatGeneral(void) { return kGeneralFormat; }

HOSTAPI int32_t HostFormatNumber(HostNumberFormatter* formatter, double value, const SDChar* format,
                                 int32_t replace, HostString* string) {
    if (failuresLeft.load(std::memory_order_relaxed) != 0 && takeRequestedFailure()) {
        leaveRequestedPartial(string);
        return 0;
    }
    if (formatter->state != kFormatterLive || !isGeneralFormat(format)) return 0;

    char digits[kDigitRoom];
    const size_t count = formatGeneral(value, digits);
    const uint32_t start = replace ? 0 : string->length;
    if (start + count >= HOST_STRING_ROOM) return 0;

    SDChar* text = string->text + start;
    for (size_t i = 0; i < count; ++i) text[i] = static_cast<SDChar>(static_cast<unsigned char>(digits[i]));
    text[count] = 0;
    string->length = start + static_cast<uint32_t>(count);
    return 1;
}

HOSTAPI void HostNumberFormatFailNext(uint32_t count, const SDChar* partial) {
    failureLeavesPartial = partial != nullptr;
    uint32_t length = 0;
    if (partial != nullptr) {
        while (partial[length] != 0 && length + 1 < HOST_STRING_ROOM) {
            failurePartial[length] = partial[length];
            ++length;
        }
    }
    failurePartial[length] = 0;
    failuresLeft.store(count, std::memory_order_release);
}

}  // extern "C"
