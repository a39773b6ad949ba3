// float and double text, in the host number formatter's general format. The
// host objects live on this call's stack and are gone when it returns.

#include <cstdint>

#include "datatypes/converters.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

namespace tavsd {
namespace {

// The text and a terminator go into the caller's buffer only when both fit;
// length reports the text's length either way.
bool copyWhenItFits(const SDChar* source, uint32_t length, SDStringRef* out) {
    const bool fits = length < out->length;
    if (fits) {
        SDChar* text = out->text;
        for (uint32_t i = 0; i < length; ++i) text[i] = source[i];
        text[length] = 0;
    }
    out->length = length;
    return fits;
}

}  // namespace

// A formatter failure is the result even when its partial text does not fit:
// it is the cause the caller must see. That partial text is copied under the
// same rule as a formatted one.
SDResult SDFormatDouble(const void* value, SDStringRef* out) {
    HostString text;
    HostStringCreate(&text);
    HostNumberFormatter formatter;
    HostNumberFormatterCreate(&formatter);

    const SDChar* general = HostNumberFormatGeneral();
    const bool formatted = HostFormatNumber(&formatter, *static_cast<const double*>(value), general, 1, &text) != 0;

    const uint32_t length = HostStringLength(&text);
    const bool copied = copyWhenItFits(HostStringValue(&text), length, out);

    HostNumberFormatterDestroy(&formatter);
    HostStringDestroy(&text);

    if (!formatted) return SDERR_NUMBERFORMAT;
    return copied ? SD_OK : SDERR_BUFFERTOOSMALL;
}

// Widened exactly, so a float shows the digits of the double it equals.
SDResult SDFormatFloat(const void* value, SDStringRef* out) {
    const double widened = *static_cast<const float*>(value);
    return SDFormatDouble(&widened, out);
}

}  // namespace tavsd

extern "C" {

SDAPI SDResult SDDoubleToString(const double* value, SDStringRef* out) { return tavsd::SDFormatDouble(value, out); }
SDAPI SDResult SDFloatToString(const float* value, SDStringRef* out) { return tavsd::SDFormatFloat(value, out); }

}  // extern "C"
