// float and double text, in the host number formatter's general format. The
// host objects live on this call's stack and are gone when it returns.

#include <cstdint>
#include <cstring>

#include "datatypes/converters.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {
namespace {

// The text and its terminator (the host string keeps one) go into the
// caller's buffer only when both fit; length reports the text's length
// either way.
bool copyWhenItFits(const SDChar* source, uint32_t length, SDStringRef* out) {
    const bool fits = length < out->length;
    if (fits) std::memcpy(out->text, source, (size_t{length} + 1) * sizeof(SDChar));
    out->length = length;
    return fits;
}

}  // namespace

// When the caller's buffer takes any general text, the host string is laid
// over it and the digits land there directly; otherwise they go to a room on
// this stack and are copied only if they fit. A formatter failure is the
// result even when its partial text does not fit: it is the cause the
// caller must see.
SDResult formatDouble(const void* value, SDStringRef* out) {
    SDChar room[HOST_GENERAL_TEXT_ROOM];
    const bool direct = out->length >= HOST_GENERAL_TEXT_ROOM;
    HostString text;
    if (direct) {
        HostStringCreate(&text, out->text, out->length);
    } else {
        HostStringCreate(&text, room, HOST_GENERAL_TEXT_ROOM);
    }
    HostNumberFormatter formatter;
    HostNumberFormatterCreate(&formatter);

    const SDChar* general = HostNumberFormatGeneral();
    const bool formatted = HostFormatNumber(&formatter, *static_cast<const double*>(value), general, 1, &text) != 0;

    const uint32_t length = HostStringLength(&text);
    const SDChar* source = HostStringValue(&text);
    bool copied = true;
    if (source == out->text) {
        out->length = length;
    } else {
        copied = copyWhenItFits(source, length, out);
    }

    HostNumberFormatterDestroy(&formatter);
    HostStringDestroy(&text);

    if (!formatted) return SDERR_NUMBERFORMAT;
    return copied ? SD_OK : SDERR_BUFFERTOOSMALL;
}

// Widened exactly, so a float shows the digits of the double it equals.
SDResult formatFloat(const void* value, SDStringRef* out) {
    const double widened = *static_cast<const float*>(value);
    return formatDouble(&widened, out);
}

}  // namespace tavsd::internal
