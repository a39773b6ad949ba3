// Internal operations of the date, time, dateTime and duration converters.
//
// The parsers work on positions in the caller's text, which they never
// modify: a field is the piece between two separators, converted by the scan
// that finds its end (decimal_fields.h). The plain formatters assemble 8-bit
// text in areas of their own and widen it into the caller's buffer; the
// wide writings build it in a register and store exactly its units there;
// nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// ---- Character sets searched by the parsers ---------------------------------

// A set of ASCII units that a field's scan stops at, the terminator included:
// one table look-up per unit whatever the size of the set.
class CharSet {
public:
    constexpr explicit CharSet(std::u16string_view members) {
        stops_[0] = true;
        for (SDChar unit : members) stops_[unit] = true;  // ASCII only: beyond, no constant expression
    }
    constexpr bool stopsAt(SDChar unit) const { return unit < 128 && stops_[unit]; }
    constexpr CharSet operator|(const CharSet& other) const {
        CharSet both = *this;
        for (std::size_t unit = 0; unit < 128; ++unit) both.stops_[unit] |= other.stops_[unit];
        return both;
    }

private:
    bool stops_[128] = {};
};

inline constexpr CharSet kDurationDesignators{u"YMDTHS"};
inline constexpr CharSet kClockSeparator{u":"};
inline constexpr CharSet kDateSeparator{u"-"};
inline constexpr CharSet kTimeZoneStart{u"Z+-"};
inline constexpr CharSet kDateTimeSeparator{u"T"};
inline constexpr CharSet kDateSeparatorOrT = kDateSeparator | kDateTimeSeparator;
inline constexpr CharSet kClockSeparatorOrTimeZone = kClockSeparator | kTimeZoneStart;
inline constexpr CharSet kTerminatorOnly{u""};

// ---- The parsers' readings ----------------------------------------------------
// readings.h lists them and makes the one choice; each fills the record and
// returns the parser's result, or declines (kDeclined, the record
// unspecified). The plain readings never decline: each gives the parser's
// record and result for every text on its own, so the tests and fuzzers
// hold the others against them.
//   parseDateTime_sse2    date_time_fast_path.cpp
//   parseDateTime_avx512  date_time_wide_path.cpp
//   parseDuration_avx512  duration_wide_path.cpp
SDResult parseDateTime_plain(const SDChar* text, void* value);  // SDDateTime
SDResult parseDateTime_sse2(const SDChar* text, void* value);
SDResult parseDateTime_avx512(const SDChar* text, void* value);
SDResult parseDuration_plain(const SDChar* text, void* value);  // SDDuration
SDResult parseDuration_avx512(const SDChar* text, void* value);
SDResult parseDurationOrPlain_avx512(const SDChar* text, void* value);

// ---- The formatters' writings -------------------------------------------------
// readings.h lists them beside the parsers' readings (kWritings); each has
// the formatter's signature and writes what the plain one writes, or
// declines (kDeclined) with the caller's buffer and *out untouched.
//   formatDateTime_avx512  date_time_text_wide_path.cpp
//   formatDuration_avx512  duration_text_wide_path.cpp
SDResult formatDateTime_plain(const void* value, SDStringRef* out);  // SDDateTime
SDResult formatDateTime_avx512(const void* value, SDStringRef* out);
SDResult formatDuration_plain(const void* value, SDStringRef* out);  // SDDuration
SDResult formatDuration_avx512(const void* value, SDStringRef* out);

// ---- Formatting pieces --------------------------------------------------------
// Each writes its text and a zero byte into dest when the text is shorter
// than room and returns SD_OK; otherwise it writes nothing and returns
// SDERR_BUFFERTOOSMALL. *length receives the text's length in both cases.
// Output is that of snprintf in the "C" locale with the formats named.

// The longest text of each piece, without its zero byte.
inline constexpr std::size_t kDecimalTextMax = 11;       // "-2147483648"
inline constexpr std::size_t kSecondsTextMax = 313;      // "%.2f" of -DBL_MAX
inline constexpr std::size_t kCalendarDateTextMax = 35;  // three ten-digit fields with signs
inline constexpr std::size_t kClockTimeTextMax = 24 + kSecondsTextMax;
inline constexpr std::size_t kTimeZoneTextMax = 24;

SDResult formatDecimalText(int32_t value, char* dest, std::size_t room, std::size_t* length);  // "%ld"
SDResult formatCalendarDate(const SDCalendarDate& date, char* dest, std::size_t room, std::size_t* length);
SDResult formatClockTime(const SDClockTime& time, char* dest, std::size_t room, std::size_t* length);
SDResult formatTimeZone(const SDTimeZone& zone, char* dest, std::size_t room, std::size_t* length);

// Unchecked writers behind the operations above: each writes its text at out
// (no zero byte, room for the longest text assumed) and returns its end.
char* writeDecimal(int32_t value, std::size_t minWidth, char* out);  // "%0<minWidth>ld"
char* writeSeconds(double seconds, char* out);
char* writeCalendarDate(const SDCalendarDate& date, char* out);
char* writeClockTime(const SDClockTime& time, char* out);
char* writeTimeZone(const SDTimeZone& zone, char* out);

// The checked form of a writer: the text goes to a scratch of kMax bytes
// first, and to dest with its zero byte only when it is shorter than room.
template <std::size_t kMax, typename Writer>
SDResult formatChecked(Writer write, char* dest, std::size_t room, std::size_t* length) {
    char scratch[kMax];
    const char* end = write(scratch);
    const auto textLength = static_cast<std::size_t>(end - scratch);
    *length = textLength;
    if (textLength >= room) return SDERR_BUFFERTOOSMALL;
    std::memcpy(dest, scratch, textLength);
    dest[textLength] = '\0';
    return SD_OK;
}

// Copies the assembled 8-bit text [first, last) into the caller's buffer as
// UTF-16 when its capacity takes it; no terminator is written. Otherwise the
// buffer is untouched and length reports the needed length.
SDResult copyOut(const char* first, const char* last, SDStringRef* out);

}  // namespace tavsd::internal
