// The internal converters, one signature per direction, as the dispatch
// tables call them. The typed exported names are thin entry points over
// these. None of them allocates or keeps state.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd {

using SDFromStringConverter = SDResult (*)(const SDChar* text, void* value);
using SDToStringConverter = SDResult (*)(const void* value, SDStringRef* out);

// Text to value.
SDResult SDParseBoolean(const SDChar* text, void* value);     // uint32_t
SDResult SDParseHexBinary(const SDChar* text, void* value);   // uint32_t
SDResult SDParseInt32(const SDChar* text, void* value);       // int32_t
SDResult SDParseInt16(const SDChar* text, void* value);       // int16_t
SDResult SDParseInt8(const SDChar* text, void* value);        // int8_t
SDResult SDParseUInt32(const SDChar* text, void* value);      // uint32_t
SDResult SDParseUInt16(const SDChar* text, void* value);      // uint16_t
SDResult SDParseUInt8(const SDChar* text, void* value);       // uint8_t
SDResult SDParseUInt64(const SDChar* text, void* value);      // uint64_t
SDResult SDParseFloat(const SDChar* text, void* value);       // float
SDResult SDParseDouble(const SDChar* text, void* value);      // double
SDResult SDParseText(const SDChar* text, void* value);        // SDChar buffer
SDResult SDParseDate(const SDChar* text, void* value);        // SDDate
SDResult SDParseTime(const SDChar* text, void* value);        // SDTime
SDResult SDParseDateTime(const SDChar* text, void* value);    // SDDateTime
SDResult SDParseDuration(const SDChar* text, void* value);    // SDDuration
SDResult SDParseNotImplemented(const SDChar* text, void* value);

// Value to text.
SDResult SDFormatBoolean(const void* value, SDStringRef* out);    // uint32_t
SDResult SDFormatHexBinary(const void* value, SDStringRef* out);  // uint32_t
SDResult SDFormatInt32(const void* value, SDStringRef* out);      // int32_t
SDResult SDFormatInt16(const void* value, SDStringRef* out);      // int16_t
SDResult SDFormatInt8(const void* value, SDStringRef* out);       // int8_t
SDResult SDFormatUInt32(const void* value, SDStringRef* out);     // uint32_t
SDResult SDFormatUInt16(const void* value, SDStringRef* out);     // uint16_t
SDResult SDFormatUInt8(const void* value, SDStringRef* out);      // uint8_t
SDResult SDFormatUInt64(const void* value, SDStringRef* out);     // uint64_t
SDResult SDFormatFloat(const void* value, SDStringRef* out);      // float
SDResult SDFormatDouble(const void* value, SDStringRef* out);     // double
SDResult SDFormatText(const void* value, SDStringRef* out);       // const SDHostText*
SDResult SDFormatId(const void* value, SDStringRef* out);         // SDIdOwner
SDResult SDFormatIdRef(const void* value, SDStringRef* out);      // const SDReference*
SDResult SDFormatDate(const void* value, SDStringRef* out);       // SDDate
SDResult SDFormatTime(const void* value, SDStringRef* out);       // SDTime
SDResult SDFormatDateTime(const void* value, SDStringRef* out);   // SDDateTime
SDResult SDFormatDuration(const void* value, SDStringRef* out);  // SDDuration
SDResult SDFormatNotImplemented(const void* value, SDStringRef* out);

// The real-number conversion that the float, double and seconds parsers share:
// exactly what strtod gives in the "C" locale on the text narrowed to 8 bits
// (units above 0xFF become 0xFF); never fails.
double SDParseReal(const SDChar* text);

// The same conversions on the piece [first, last) of a text, read as if the
// piece ended in a terminator; the temporal parsers hand over their fields
// this way instead of cutting copies.
double SDParseRealSpan(const SDChar* first, const SDChar* last);
SDResult SDParseInt32Span(const SDChar* first, const SDChar* last, int32_t* value);

}  // namespace tavsd
