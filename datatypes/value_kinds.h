// The kinds of value that the datatype codes convert: for each, the
// converter of each direction and the value pointer that the exported
// converters take (as tavsd.h declares them). datatype_table.h names one
// kind per code.
#pragma once

#include "datatypes/converters.h"
#include "tavsd/sdtypes.h"

// X(Kind, parser, ParsedValue, formatter, FormattedValue)
// clang-format off
#define TAVSD_VALUE_KINDS(X)                                                                  \
    X(Boolean, parseBoolean, uint32_t*, formatBoolean, const uint32_t*)                      \
    X(HexBinary, parseHexBinary, uint32_t*, formatHexBinary, const uint32_t*)                \
    X(Int32, parseInt32, int32_t*, formatInt32, const int32_t*)                              \
    X(Int16, parseInt16, int16_t*, formatInt16, const int16_t*)                              \
    X(Int8, parseInt8, int8_t*, formatInt8, const int8_t*)                                   \
    X(UInt32, parseUInt32, uint32_t*, formatUInt32, const uint32_t*)                         \
    X(UInt16, parseUInt16, uint16_t*, formatUInt16, const uint16_t*)                         \
    X(UInt8, parseUInt8, uint8_t*, formatUInt8, const uint8_t*)                              \
    /* Both read the full 64 bits; positiveInteger formats 0 like any other value. */        \
    X(UInt64, parseUInt64, uint64_t*, formatUInt64, const uint64_t*)                         \
    X(Float, parseFloat, float*, formatFloat, const float*)                                  \
    X(Double, parseDouble, double*, formatDouble, const double*)                             \
    /* Parsing copies the text into the caller's buffer; formatting points at the host's. */ \
    X(Text, parseText, SDChar*, formatText, const SDHostText* const*)                        \
    X(Date, parseDate, SDDate*, formatDate, const SDDate*)                                   \
    X(Time, parseTime, SDTime*, formatTime, const SDTime*)                                   \
    X(DateTime, parseDateTime, SDDateTime*, formatDateTime, const SDDateTime*)               \
    X(Duration, parseDuration, SDDuration*, formatDuration, const SDDuration*)               \
    /* ID and IDREF values format to text but do not parse from it. */                       \
    X(Id, parseNotImplemented, void*, formatId, const SDIdOwner*)                            \
    X(IdRef, parseNotImplemented, void*, formatIdRef, const SDReference* const*)             \
    X(NotImplemented, parseNotImplemented, void*, formatNotImplemented, const void*)
// clang-format on

namespace tavsd::internal::kinds {

// One type per kind, so that a table row reaches its converters and value
// types by the kind's name: kinds::Int32::parse, kinds::Int32::ParsedValue.
#define TAVSD_VALUE_KIND_TYPE(Kind, parser, Parsed, formatter, Formatted) \
    struct Kind {                                                         \
        using ParsedValue = Parsed;                                       \
        using FormattedValue = Formatted;                                 \
        static constexpr FromStringConverter parse = parser;              \
        static constexpr ToStringConverter format = formatter;            \
    };
TAVSD_VALUE_KINDS(TAVSD_VALUE_KIND_TYPE)
#undef TAVSD_VALUE_KIND_TYPE

}  // namespace tavsd::internal::kinds
