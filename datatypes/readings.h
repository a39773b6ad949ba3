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
// The choice is made from the constant table at compile time: a reading
// of the baseline (sse2 on x86-64) is inlined into its converter (across
// files where link-time optimisation joins them), and one
// above it runs with the plain reading behind it in one function of its
// own target (fastOrPlain_avx512), which the converter tail-calls. A row
// may name its own such pairing (readOrPlain), when its common texts'
// path can keep no frame that way. The level costs one byte read per call.
//
// A new reading: define it in its family's file with its level's target
// attribute (TAVSD_LEVEL_..._TARGET) and an opening comment that says what
// it accepts, declines, reads and agrees with; declare it beside the
// family's others; add its row here above the family's rows of lower
// levels. The twin tests (tests/support/reading_twins.h), the fuzzers and
// the converter's callers then take it up through this table. A new level
// also needs its bit in host/processor_level.h, its probe, and a
// fastOrPlain_ function of its target if it is above the baseline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datatypes/integer_parsers.h"
#include "datatypes/real_parsers.h"
#include "datatypes/temporal.h"
#include "host/processor_level.h"
#include "tavsd/sdtypes.h"

namespace tavsd::internal {

using tavhost::ProcessorLevel;

// The result of a reading that leaves the text to the plain one: no
// converter result is negative.
inline constexpr SDResult kDeclined = -1;

using Reading = SDResult (*)(const SDChar* text, void* value);

enum class Family : uint8_t {
    int32,
    int16,
    int8,
    uint32,
    uint16,
    uint8,
    uint64,
    dateTime,
    duration,
    realDouble,
    realFloat
};

struct ReadingRow {
    Family family;
    ProcessorLevel level;
    Reading read;
    const char* name;
    // The reading with the plain one behind it, as one function of its
    // level, when the reading's file gives one (it never declines); the
    // converter then calls it in place of the generic pairing below. A
    // reading gives one when its common texts' path can keep no frame:
    // it tail-calls the pairing for the rest.
    Reading readOrPlain = nullptr;
};

// Each family's rows from its highest level down, its plain reading last.
inline constexpr ReadingRow kReadings[] = {
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::int32, ProcessorLevel::avx512, parseInt32_avx512, "parseInt32_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::int32, ProcessorLevel::sse2, parseInt32_sse2, "parseInt32_sse2"},
#endif
    {Family::int32, ProcessorLevel::plain, parseInt32_plain, "parseInt32_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::int16, ProcessorLevel::avx512, parseInt16_avx512, "parseInt16_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::int16, ProcessorLevel::sse2, parseInt16_sse2, "parseInt16_sse2"},
#endif
    {Family::int16, ProcessorLevel::plain, parseInt16_plain, "parseInt16_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::int8, ProcessorLevel::avx512, parseInt8_avx512, "parseInt8_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::int8, ProcessorLevel::sse2, parseInt8_sse2, "parseInt8_sse2"},
#endif
    {Family::int8, ProcessorLevel::plain, parseInt8_plain, "parseInt8_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::uint32, ProcessorLevel::avx512, parseUInt32_avx512, "parseUInt32_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint32, ProcessorLevel::sse2, parseUInt32_sse2, "parseUInt32_sse2"},
#endif
    {Family::uint32, ProcessorLevel::plain, parseUInt32_plain, "parseUInt32_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::uint16, ProcessorLevel::avx512, parseUInt16_avx512, "parseUInt16_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint16, ProcessorLevel::sse2, parseUInt16_sse2, "parseUInt16_sse2"},
#endif
    {Family::uint16, ProcessorLevel::plain, parseUInt16_plain, "parseUInt16_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::uint8, ProcessorLevel::avx512, parseUInt8_avx512, "parseUInt8_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::uint8, ProcessorLevel::sse2, parseUInt8_sse2, "parseUInt8_sse2"},
#endif
    {Family::uint8, ProcessorLevel::plain, parseUInt8_plain, "parseUInt8_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::uint64, ProcessorLevel::avx512, parseUInt64_avx512, "parseUInt64_avx512"},
#endif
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
    {Family::duration, ProcessorLevel::avx512, parseDuration_avx512, "parseDuration_avx512",
     parseDurationOrPlain_avx512},
#endif
    {Family::duration, ProcessorLevel::plain, parseDuration_plain, "parseDuration_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::realDouble, ProcessorLevel::avx512, parseDouble_avx512, "parseDouble_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::realDouble, ProcessorLevel::sse2, parseDouble_sse2, "parseDouble_sse2"},
#endif
    {Family::realDouble, ProcessorLevel::plain, parseDouble_plain, "parseDouble_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {Family::realFloat, ProcessorLevel::avx512, parseFloat_avx512, "parseFloat_avx512"},
#endif
#if TAVSD_BUILDS_SSE2_READINGS
    {Family::realFloat, ProcessorLevel::sse2, parseFloat_sse2, "parseFloat_sse2"},
#endif
    {Family::realFloat, ProcessorLevel::plain, parseFloat_plain, "parseFloat_plain"},
};

inline constexpr std::size_t kReadingCount = sizeof kReadings / sizeof kReadings[0];

// ---- The formatters' readings ---------------------------------------------------
// The same scheme for the formatters that write in more than one way: each
// writing has the formatter's signature and either writes the text (or
// reports SDERR_BUFFERTOOSMALL) as the formatter does, or declines
// (kDeclined) before it has touched the caller's buffer or *out, and the
// plain writing then takes the value. A plain writing never declines.

using Writing = SDResult (*)(const void* value, SDStringRef* out);

enum class WriterFamily : uint8_t { dateTime, duration };

struct WritingRow {
    WriterFamily family;
    ProcessorLevel level;
    Writing write;
    const char* name;
};

// Each family's rows from its highest level down, its plain writing last.
inline constexpr WritingRow kWritings[] = {
#if TAVSD_BUILDS_AVX512_READINGS
    {WriterFamily::dateTime, ProcessorLevel::avx512, formatDateTime_avx512, "formatDateTime_avx512"},
#endif
    {WriterFamily::dateTime, ProcessorLevel::plain, formatDateTime_plain, "formatDateTime_plain"},
#if TAVSD_BUILDS_AVX512_READINGS
    {WriterFamily::duration, ProcessorLevel::avx512, formatDuration_avx512, "formatDuration_avx512"},
#endif
    {WriterFamily::duration, ProcessorLevel::plain, formatDuration_plain, "formatDuration_plain"},
};

inline constexpr std::size_t kWritingCount = sizeof kWritings / sizeof kWritings[0];

// ---- Choosing by level: the same for both tables -------------------------------

constexpr Reading converterOf(const ReadingRow& row) { return row.read; }
constexpr Writing converterOf(const WritingRow& row) { return row.write; }
constexpr Reading readOrPlainOf(const ReadingRow& row) { return row.readOrPlain; }
constexpr Writing readOrPlainOf(const WritingRow&) { return nullptr; }

namespace detail {

template <typename Row, std::size_t kCount>
constexpr bool rowsInOrder(const Row (&rows)[kCount]) {
    for (std::size_t row = 0; row < kCount; ++row) {
        const bool plain = rows[row].level == ProcessorLevel::plain;
        const bool lastOfFamily = row + 1 == kCount || rows[row + 1].family != rows[row].family;
        if (plain != lastOfFamily) return false;
        if (!lastOfFamily && rows[row + 1].level >= rows[row].level) return false;
    }
    return true;
}
static_assert(rowsInOrder(kReadings), "each family's readings from the highest level down, exactly one plain last");
static_assert(rowsInOrder(kWritings), "each family's writings from the highest level down, exactly one plain last");

template <const auto& kRows, auto kFamily, std::size_t kRow = 0>
constexpr auto plainOf() {
    if constexpr (kRows[kRow].family == kFamily && kRows[kRow].level == ProcessorLevel::plain) {
        return converterOf(kRows[kRow]);
    } else {
        return plainOf<kRows, kFamily, kRow + 1>();
    }
}

// The plain reading behind a fast one, kept out of line: inlined, its
// frame (registers saved for its calls) would open every call of the fast
// one too; apart, it is one tail call for the texts declined.
template <auto kPlain, typename... Args>
[[gnu::noinline]] SDResult plainApart(Args... args) {
    return kPlain(args...);
}

// A reading above the baseline cannot be inlined into its converter, which
// is built for the baseline: it runs with the plain one behind it in one
// function of its own level's target, which the converter tail-calls.
template <auto kFast, auto kPlain, typename... Args>
[[gnu::noinline]] TAVSD_LEVEL_AVX512_TARGET SDResult fastOrPlain_avx512(Args... args) {
    const SDResult result = kFast(args...);
    if (result != kDeclined) [[likely]]
        return result;
    return plainApart<kPlain>(args...);
}

// The first conversion's: settles the level, then converts the plain way.
// A function of its own, so that the converters' usual path keeps no frame
// for the call.
template <auto kPlain, typename... Args>
[[gnu::noinline, gnu::cold]] SDResult settleThenConvert(Args... args) {
    tavhost::detail::settleProcessorLevel();
    return kPlain(args...);
}

// The family's first row, from row kRow on, whose level is in force (a bit
// of `levels`), with the plain one behind it; the plain one alone when none
// is.
template <const auto& kRows, auto kFamily, std::size_t kRow = 0, typename... Args>
[[gnu::always_inline]] inline SDResult convertFrom(uint8_t levels, Args... args) {
    constexpr auto row = kRows[kRow];
    constexpr auto plain = plainOf<kRows, kFamily>();
    if constexpr (row.family != kFamily) {
        return convertFrom<kRows, kFamily, kRow + 1>(levels, args...);
    } else if constexpr (row.level == ProcessorLevel::plain) {
        // Until the first question settles the level, the plain one.
        if (levels == 0) [[unlikely]]
            return settleThenConvert<plain>(args...);
        return plain(args...);
    } else {
        if ((levels & tavhost::detail::levelBit(row.level)) != 0) {
            // Tested at run time: a sanitizer's build does not take a
            // function's address for a constant. Folded when optimised.
            if (readOrPlainOf(row) != nullptr) return readOrPlainOf(row)(args...);
            if constexpr (row.level == ProcessorLevel::avx512) {
                return fastOrPlain_avx512<converterOf(row), plain>(args...);
            } else {
                const SDResult result = converterOf(row)(args...);
                if (result != kDeclined) [[likely]]
                    return result;
                return plain(args...);
            }
        }
        return convertFrom<kRows, kFamily, kRow + 1>(levels, args...);
    }
}

}  // namespace detail

// The converter of a family: its reading at the level in force, and the
// plain one for a text that it declines.
template <Family kFamily>
[[gnu::always_inline]] inline SDResult readAtLevel(const SDChar* text, void* value) {
    return detail::convertFrom<kReadings, kFamily>(tavhost::levelsInForce(), text, value);
}

// The formatter of a family: its writing at the level in force, and the
// plain one for a value that it declines.
template <WriterFamily kFamily>
[[gnu::always_inline]] inline SDResult writeAtLevel(const void* value, SDStringRef* out) {
    return detail::convertFrom<kWritings, kFamily>(tavhost::levelsInForce(), value, out);
}

}  // namespace tavsd::internal
