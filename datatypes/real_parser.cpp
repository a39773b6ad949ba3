#include "datatypes/converters.h"
#include "datatypes/real_parser_exact.h"
#include "tavsd/tavsd.h"

namespace tavsd {

double SDParseReal(const SDChar* text) { return real_parser::exactConversion(text, nullptr); }

double SDParseRealSpan(const SDChar* first, const SDChar* last) {
    return real_parser::exactConversion(first, last);
}

SDResult SDParseDouble(const SDChar* text, void* value) {
    *static_cast<double*>(value) = SDParseReal(text);
    return SD_OK;
}

SDResult SDParseFloat(const SDChar* text, void* value) {
    *static_cast<float*>(value) = static_cast<float>(SDParseReal(text));
    return SD_OK;
}

}  // namespace tavsd

extern "C" {

SDAPI SDResult SDDoubleFromString(const SDChar* text, double* value) { return tavsd::SDParseDouble(text, value); }
SDAPI SDResult SDFloatFromString(const SDChar* text, float* value) { return tavsd::SDParseFloat(text, value); }

}  // extern "C"
