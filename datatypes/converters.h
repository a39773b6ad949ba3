// The internal converters, one signature per direction, as the dispatch
// tables call them. The typed exported names are thin entry points over
// these. None of them allocates or keeps state.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

using FromStringConverter = SDResult (*)(const SDChar* text, void* value);
using ToStringConverter = SDResult (*)(const void* value, SDStringRef* out);

// Text to value.
SDResult parseBoolean(const SDChar* text, void* value);    // uint32_t
SDResult parseHexBinary(const SDChar* text, void* value);  // uint32_t
SDResult parseInt32(const SDChar* text, void* value);      // int32_t
SDResult parseInt16(const SDChar* text, void* value);      // int16_t
SDResult parseInt8(const SDChar* text, void* value);       // int8_t
SDResult parseUInt32(const SDChar* text, void* value);     // uint32_t
SDResult parseUInt16(const SDChar* text, void* value);     // uint16_t
SDResult parseUInt8(const SDChar* text, void* value);      // uint8_t
SDResult parseUInt64(const SDChar* text, void* value);     // uint64_t
SDResult parseFloat(const SDChar* text, void* value);      // float
SDResult parseDouble(const SDChar* text, void* value);     // double
SDResult parseText(const SDChar* text, void* value);       // SDChar buffer
SDResult parseDate(const SDChar* text, void* value);       // SDDate
SDResult parseTime(const SDChar* text, void* value);       // SDTime
SDResult parseDateTime(const SDChar* text, void* value);   // SDDateTime
SDResult parseDuration(const SDChar* text, void* value);   // SDDuration
SDResult parseNotImplemented(const SDChar* text, void* value);

// Value to text.
SDResult formatBoolean(const void* value, SDStringRef* out);    // uint32_t
SDResult formatHexBinary(const void* value, SDStringRef* out);  // uint32_t
SDResult formatInt32(const void* value, SDStringRef* out);      // int32_t
SDResult formatInt16(const void* value, SDStringRef* out);      // int16_t
SDResult formatInt8(const void* value, SDStringRef* out);       // int8_t
SDResult formatUInt32(const void* value, SDStringRef* out);     // uint32_t
SDResult formatUInt16(const void* value, SDStringRef* out);     // uint16_t
SDResult formatUInt8(const void* value, SDStringRef* out);      // uint8_t
SDResult formatUInt64(const void* value, SDStringRef* out);     // uint64_t
SDResult formatFloat(const void* value, SDStringRef* out);      // float
SDResult formatDouble(const void* value, SDStringRef* out);     // double
SDResult formatText(const void* value, SDStringRef* out);       // const SDHostText*
SDResult formatId(const void* value, SDStringRef* out);         // SDIdOwner
SDResult formatIdRef(const void* value, SDStringRef* out);      // const SDReference*
SDResult formatDate(const void* value, SDStringRef* out);       // SDDate
SDResult formatTime(const void* value, SDStringRef* out);       // SDTime
SDResult formatDateTime(const void* value, SDStringRef* out);   // SDDateTime
SDResult formatDuration(const void* value, SDStringRef* out);   // SDDuration
SDResult formatNotImplemented(const void* value, SDStringRef* out);

// The real-number conversion that the float, double and seconds parsers share:
// exactly what strtod gives in the "C" locale on the text narrowed to 8 bits
// (units above 0xFF become 0xFF); never fails.
double parseReal(const SDChar* text);

// The same conversions on the piece [first, last) of a text, read as if the
// piece ended in a terminator; the temporal parsers hand over their fields
// this way instead of cutting copies.
double parseRealSpan(const SDChar* first, const SDChar* last);
SDResult parseInt32Span(const SDChar* first, const SDChar* last, int32_t* value);

}  // namespace tavsd::internal
