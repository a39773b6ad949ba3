// The converters' readings, and the one way a converter chooses among them.
//
// A family (one exported converter) reads its text in one of several ways,
// each named by the processor level it needs (host/processor_level.h):
// parseDateTime_plain, parseDateTime_sse2, parseDateTime_avx512. Every
// reading has the converter's own signature and either fills the value and
// returns the converter's result, or declines: returns kDeclined, the value
// then unspecified, and the converter reads the text the plain way. A plain
// reading never declines.
//
// kReadings lists every reading. A converter runs the reading of the
// highest level in force (processorLevel(): the processor's, capped by
// TAVSD_MAX_LEVEL or a test's pin) and, when it declines, the plain one:
//
//   SDResult parseDateTime(const SDChar* text, void* value) {
//       return readAtLevel<Family::dateTime>(text, value);
//   }
//
// The choice is made from the constant table at compile time, so the
// chosen reading is called directly (inlined where its level's target
// allows), and the level is one byte read per call.
//
// A new reading: define it in its family's folder with its level's target
// attribute, declare it beside the family's others, and add its row here,
// above the family's rows of lower levels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datatypes/integer_parsers.h"
#include "datatypes/temporal.h"
#include "host/processor_level.h"
#include "tavsd/sdtypes.h"

namespace tavsd {

using tavhost::ProcessorLevel;

// The result of a reading that leaves the text to the plain one: no
// converter result is negative.
inline constexpr SDResult kDeclined = -1;

using Reading = SDResult (*)(const SDChar* text, void* value);

enum class Family : uint8_t { int32, int16, int8, uint32, uint16, uint8, uint64, dateTime, duration };

struct ReadingRow {
    Family family;
    ProcessorLevel level;
    Reading read;
    const char* name;
};

// Each family's rows from its highest level down, its plain reading last.
inline constexpr ReadingRow kReadings[] = {
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::int32, ProcessorLevel::sse2, parseInt32_sse2, "parseInt32_sse2"},
#endif
    {Family::int32, ProcessorLevel::plain, parseInt32_plain, "parseInt32_plain"},
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::int16, ProcessorLevel::sse2, parseInt16_sse2, "parseInt16_sse2"},
#endif
    {Family::int16, ProcessorLevel::plain, parseInt16_plain, "parseInt16_plain"},
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::int8, ProcessorLevel::sse2, parseInt8_sse2, "parseInt8_sse2"},
#endif
    {Family::int8, ProcessorLevel::plain, parseInt8_plain, "parseInt8_plain"},
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint32, ProcessorLevel::sse2, parseUInt32_sse2, "parseUInt32_sse2"},
#endif
    {Family::uint32, ProcessorLevel::plain, parseUInt32_plain, "parseUInt32_plain"},
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint16, ProcessorLevel::sse2, parseUInt16_sse2, "parseUInt16_sse2"},
#endif
    {Family::uint16, ProcessorLevel::plain, parseUInt16_plain, "parseUInt16_plain"},
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint8, ProcessorLevel::sse2, parseUInt8_sse2, "parseUInt8_sse2"},
#endif
    {Family::uint8, ProcessorLevel::plain, parseUInt8_plain, "parseUInt8_plain"},
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint64, ProcessorLevel::sse2, parseUInt64_sse2, "parseUInt64_sse2"},
#endif
    {Family::uint64, ProcessorLevel::plain, parseUInt64_plain, "parseUInt64_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::dateTime, ProcessorLevel::avx512, parseDateTime_avx512, "parseDateTime_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::dateTime, ProcessorLevel::sse2, parseDateTime_sse2, "parseDateTime_sse2"},
#endif
    {Family::dateTime, ProcessorLevel::plain, parseDateTime_plain, "parseDateTime_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::duration, ProcessorLevel::avx512, parseDuration_avx512, "parseDuration_avx512"},
#endif
    {Family::duration, ProcessorLevel::plain, parseDuration_plain, "parseDuration_plain"},
};

inline constexpr std::size_t kReadingCount = sizeof kReadings / sizeof kReadings[0];

namespace detail {

constexpr bool rowsInOrder() {
    for (std::size_t row = 0; row < kReadingCount; ++row) {
        const bool plain = kReadings[row].level == ProcessorLevel::plain;
        const bool lastOfFamily = row + 1 == kReadingCount || kReadings[row + 1].family != kReadings[row].family;
        if (plain != lastOfFamily) return false;
        if (!lastOfFamily && kReadings[row + 1].level >= kReadings[row].level) return false;
    }
    return true;
}
static_assert(rowsInOrder(), "each family's readings from the highest level down, exactly one plain reading last");

// The family's first row whose level the level in force reaches, from row
// kRow on; kDeclined when only the plain one is left.
template <Family kFamily, std::size_t kRow = 0>
[[gnu::always_inline]] inline SDResult readFast(ProcessorLevel level, const SDChar* text, void* value) {
    if constexpr (kReadings[kRow].family != kFamily) {
        return readFast<kFamily, kRow + 1>(level, text, value);
    } else if constexpr (kReadings[kRow].level == ProcessorLevel::plain) {
        return kDeclined;
    } else {
        if (level >= kReadings[kRow].level) return kReadings[kRow].read(text, value);
        return readFast<kFamily, kRow + 1>(level, text, value);
    }
}

template <Family kFamily, std::size_t kRow = 0>
constexpr Reading plainReading() {
    if constexpr (kReadings[kRow].family == kFamily && kReadings[kRow].level == ProcessorLevel::plain) {
        return kReadings[kRow].read;
    } else {
        return plainReading<kFamily, kRow + 1>();
    }
}

}  // namespace detail

// The converter of a family: its reading at the level in force, and the
// plain one for a text that it declines.
template <Family kFamily>
[[gnu::always_inline]] inline SDResult readAtLevel(const SDChar* text, void* value) {
    const SDResult fast = detail::readFast<kFamily>(tavhost::processorLevel(), text, value);
    if (fast != kDeclined) [[likely]]
        return fast;
    constexpr Reading plain = detail::plainReading<kFamily>();
    return plain(text, value);
}

}  // namespace tavsd
