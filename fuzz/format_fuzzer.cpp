// Every formatter with arbitrary value bytes and an arbitrary capacity. The
// output buffer holds exactly the capacity and is followed by guard units;
// the checks: nothing is written past the capacity, nothing at all on
// SDERR_BUFFERTOOSMALL, the reported length is right, the text equals a
// reference built with snprintf or std::to_chars in the "C" locale, and it
// parses back to the value (temporal records: where the text can carry it).
//
// Input: one byte that picks the formatter, two bytes of capacity, then the
// value (raw bytes, or a description of host records for the text, ID and
// IDREF formatters). The dateTime and duration formatters are checked in
// each of their ways of writing.
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/readings.h"
#include "fuzz_support.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"
#include "temporal_support.h"

namespace {

// The numbers, dates and fallback names checked here are ASCII, so a unit that still holds this
// value counts as never written.
constexpr SDChar kUnwritten = 0xBEEF;
// An overrun of up to 8 units lands in memory the buffer owns, where untouchedFrom reports it as a
// failed check.
constexpr size_t kGuardUnits = 8;

// The caller's buffer: capacity units, then guard units, all preset.
class OutputBuffer {
public:
    // The array starts uninitialised, so the loop presets it all. A capacity of 0 still allocates
    // the 8 guard units, which gives the formatter a real pointer that it must not write through.
    explicit OutputBuffer(uint32_t capacity) : capacity_(capacity), units_(new SDChar[capacity + kGuardUnits]) {
        for (size_t i = 0; i < capacity + kGuardUnits; ++i) units_[i] = kUnwritten;
    }
    // The length field goes in as the capacity and comes back as the text's length, so a formatter
    // call needs a fresh ref.
    SDStringRef ref() { return SDStringRef{capacity_, units_.get()}; }
    SDChar* data() { return units_.get(); }
    uint32_t capacity() const { return capacity_; }
    // No unit from `from` on was written.
    bool untouchedFrom(size_t from) const {
        // The scan runs on through the guard units: with capacity 5, from 5 looks at units 5 to
        // 12, and from 0 looks at the whole allocation.
        for (size_t i = from; i < capacity_ + kGuardUnits; ++i)
            if (units_[i] != kUnwritten) return false;
        return true;
    }
    bool holds(const std::string& text) const {
        // Without this test a text longer than the capacity would be compared with the guard
        // units.
        if (text.size() > capacity_) return false;
        for (size_t i = 0; i < text.size(); ++i)
            if (units_[i] != static_cast<unsigned char>(text[i])) return false;
        return true;
    }

private:
    uint32_t capacity_;
    std::unique_ptr<SDChar[]> units_;
};

// How a converter that copies into the caller's buffer reports a refusal.
enum class RefusedLength { Needed, Unchanged };

// Checks a copy that ends in a terminator: the text and its zero fit the
// capacity, or nothing is written.
void checkTerminatedCopy(SDResult result, const SDStringRef& out, OutputBuffer& buffer, const std::string& expected,
                         uint32_t neededCapacity, RefusedLength refused) {
    // neededCapacity is a parameter of its own because some formatters ask for a fixed room, not
    // the text's own length plus one. Hex asks for 9 units, so "05" is refused at capacity 8
    // although it takes only 3 with its zero.
    if (neededCapacity <= buffer.capacity()) {
        FUZZ_CHECK(result == SD_OK);
        FUZZ_CHECK(out.text == buffer.data());
        FUZZ_CHECK(out.length == expected.size());
        FUZZ_CHECK(buffer.holds(expected));
        FUZZ_CHECK(buffer.data()[expected.size()] == 0);
        // The text's units and the zero after them are the only ones allowed to change; the scan
        // starts just past that zero, even where capacity is left over.
        FUZZ_CHECK(buffer.untouchedFrom(expected.size() + 1));
    } else {
        FUZZ_CHECK(result == SDERR_BUFFERTOOSMALL);
        // A Needed formatter reports the length without the terminator, so a caller has to add one
        // unit before trying again; an Unchanged one leaves the capacity that was passed in.
        FUZZ_CHECK(out.length == (refused == RefusedLength::Needed ? expected.size() : buffer.capacity()));
        FUZZ_CHECK(buffer.untouchedFrom(0));
    }
}

// Checks a copy without terminator (the temporal formatters): a capacity
// equal to the length is enough.
void checkBareCopy(SDResult result, const SDStringRef& out, OutputBuffer& buffer, const std::string& expected) {
    // The length is checked before the branch because the temporal formatters report it on success
    // and on refusal alike.
    FUZZ_CHECK(out.length == expected.size());
    if (expected.size() <= buffer.capacity()) {
        FUZZ_CHECK(result == SD_OK);
        FUZZ_CHECK(buffer.holds(expected));
        // The scan starts directly after the last character, so a formatter that added a
        // terminator would fail here. A date such as "2004-04-12" fits a capacity of exactly 10.
        FUZZ_CHECK(buffer.untouchedFrom(expected.size()));
    } else {
        FUZZ_CHECK(result == SDERR_BUFFERTOOSMALL);
        FUZZ_CHECK(buffer.untouchedFrom(0));
    }
}

// The attribute lets the compiler check the arguments against the format string. It stands on a
// separate declaration because GCC does not accept it in this position on a definition.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
    // The longest text comes from clockText: a double printed with "%.2f" takes up to 313
    // characters, and two 32-bit fields with their colons add at most 24, so vsnprintf never cuts
    // one short.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// ---- Integers -------------------------------------------------------------

template <class T>
void checkDecimal(SDResult (*format)(const T*, SDStringRef*), SDResult (*parse)(const SDChar*, T*),
                  fuzz::ByteReader& in, uint32_t capacity) {
    // The value sits in a heap block of exactly its size, so a formatter that reads too wide
    // leaves the allocation, where a memory checker can notice it.
    std::unique_ptr<T> value(new T(in.take<T>()));
    char digits[32];
    // std::to_chars writes no terminator, hence the end pointer, and prints the 8-bit types as
    // numbers, not characters. A 64-bit value takes at most 20 characters of the 32.
    const auto end = std::to_chars(digits, digits + sizeof digits, *value).ptr;
    const std::string expected(digits, end);
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    const SDResult result = format(value.get(), &out);
    // One unit more than the text for the zero: -2147483648 has 11 characters and needs a capacity
    // of 12.
    checkTerminatedCopy(result, out, buffer, expected, static_cast<uint32_t>(expected.size() + 1),
                        RefusedLength::Needed);
    if (result == SD_OK) {
        T back = 0;
        FUZZ_CHECK(parse(buffer.data(), &back) == SD_OK && back == *value);
    }
}

void checkHex(fuzz::ByteReader& in, uint32_t capacity) {
    const uint32_t value = in.take<uint32_t>();
    std::string expected = printed("%X", value);
    // The text has whole bytes, two digits each, while "%X" drops leading zeros: 0x123 becomes
    // "0123" and 0 becomes "00".
    if (expected.size() % 2 != 0) expected.insert(0, "0");
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    const SDResult result = SDHexBinaryToString(&value, &out);
    // The formatter wants room for the longest value, 8 digits and the zero, whatever the value
    // is, and leaves the length alone when it refuses.
    checkTerminatedCopy(result, out, buffer, expected, 9, RefusedLength::Unchanged);
    if (result == SD_OK) {
        uint32_t back = 0;
        FUZZ_CHECK(SDHexBinaryFromString(buffer.data(), &back) == SD_OK && back == value);
    }
}

void checkBoolean(fuzz::ByteReader& in, uint32_t capacity) {
    const uint32_t value = in.take<uint32_t>();
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    // The result points at a text outside the caller's buffer, so the call succeeds even with
    // capacity 0 and must leave the buffer untouched. A value other than 0 counts as true.
    FUZZ_CHECK(SDBooleanToString(&value, &out) == SD_OK);
    FUZZ_CHECK(buffer.untouchedFrom(0));
    FUZZ_CHECK(out.length == (value != 0 ? 4u : 5u));
    FUZZ_CHECK(out.text[out.length] == 0);
    // The preset 7 is neither possible answer, so a parser that returned SD_OK without storing a
    // value would be caught.
    uint32_t back = 7;
    FUZZ_CHECK(SDBooleanFromString(out.text, &back) == SD_OK && back == (value != 0 ? 1u : 0u));
}

// ---- Reals ----------------------------------------------------------------

// The general number format: std::to_chars' shortest round-trip digits laid
// out as %g lays them out, with the XML Schema spellings of the specials.
std::string generalFormat(double value) {
    // The specials are handled before std::to_chars, which would spell them "nan" and "inf". A
    // NaN's sign is dropped, an infinity's is kept.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general).ptr;
    return std::string(text, end);
}

void checkReal(double value, SDResult result, const SDStringRef& out, OutputBuffer& buffer) {
    const std::string expected = generalFormat(value);
    checkTerminatedCopy(result, out, buffer, expected, static_cast<uint32_t>(expected.size() + 1),
                        RefusedLength::Needed);
    if (result == SD_OK) {
        double back = 0;
        FUZZ_CHECK(SDDoubleFromString(buffer.data(), &back) == SD_OK);
        // A NaN compares unequal even to itself, so it is accepted by kind and not by value.
        FUZZ_CHECK(fuzz::sameSeconds(back, value) || (std::isnan(back) && std::isnan(value)));
    }
}

void checkDouble(fuzz::ByteReader& in, uint32_t capacity) {
    std::unique_ptr<double> value(new double(in.take<double>()));
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    // The formatter call is itself an argument, but out goes by reference, so checkReal reads what
    // the formatter stored. checkIdRef and checkId rely on the same.
    checkReal(*value, SDDoubleToString(value.get(), &out), out, buffer);
}

void checkFloat(fuzz::ByteReader& in, uint32_t capacity) {
    std::unique_ptr<float> value(new float(in.take<float>()));
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    const SDResult result = SDFloatToString(value.get(), &out);
    // The expected text is that of the value widened to double: 0.1f gives "0.10000000149011612",
    // not "0.1". Parsed as a float, that text must give the same float again, which the lines
    // below check.
    checkReal(static_cast<double>(*value), result, out, buffer);
    if (result == SD_OK && !std::isnan(*value)) {
        float back = 0;
        FUZZ_CHECK(SDFloatFromString(buffer.data(), &back) == SD_OK && back == *value);
    }
}

// ---- Host records: text, IDREF, ID ------------------------------------------

// An SDHostText in a block of exactly its size: the header, `length` units
// from the input, and the zero after them.
struct HostTextBlock {
    std::unique_ptr<unsigned char[]> bytes;
    // A default-constructed block yields a null record; buildReference uses this for a reference
    // that has no text.
    const SDHostText* record() const { return reinterpret_cast<const SDHostText*>(bytes.get()); }
};

HostTextBlock makeHostText(fuzz::ByteReader& in) {
    // Lengths run from 0 to 599 against capacities up to 1023, so copies that fit and copies that
    // are refused both occur.
    const uint32_t length = in.take<uint16_t>() % 600;
    const size_t size = offsetof(SDHostText, text) + (length + 1) * sizeof(SDChar);
    HostTextBlock block{std::unique_ptr<unsigned char[]>(new unsigned char[size])};
    // Header bytes that nothing below sets keep this fixed pattern, so the same input gives the
    // same record on each run.
    std::memset(block.bytes.get(), 0x5C, size);
    // This relies on length being the first member of SDHostText, 4 bytes wide.
    std::memcpy(block.bytes.get(), &length, sizeof length);
    auto* text = reinterpret_cast<SDChar*>(block.bytes.get() + offsetof(SDHostText, text));
    // The units are arbitrary and may include zeros, so a formatter that measured the text by
    // scanning for a zero, not by reading the header, would report a wrong length.
    for (uint32_t i = 0; i < length; ++i) text[i] = in.take<SDChar>();
    text[length] = 0;
    return block;
}

void checkHostTextPassThrough(SDResult (*format)(const SDHostText* const*, SDStringRef*), fuzz::ByteReader& in,
                              uint32_t capacity) {
    const HostTextBlock block = makeHostText(in);
    const SDHostText* record = block.record();
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    FUZZ_CHECK(format(&record, &out) == SD_OK);
    // The pointer must be the host record's own text, with no copy made, so the capacity plays no
    // part and there is no refusal to check.
    FUZZ_CHECK(out.text == record->text && out.length == record->length);
    FUZZ_CHECK(buffer.untouchedFrom(0));
}

// The reference of an IDREF or ID, built from the input, with what the
// formatter must make of it.
struct ReferenceCase {
    std::unique_ptr<SDReference> reference;
    std::unique_ptr<SDReferenceTarget> target;
    HostTextBlock text;
    const SDHostText* expectedText = nullptr;  // null: the fallback
    uint32_t fallbackNumber = 0;
};

void buildReference(fuzz::ByteReader& in, ReferenceCase& c) {
    const uint8_t shape = in.byte();
    // With both fields left at their defaults, the formatter is expected to write "ID0".
    if (shape % 8 == 7) return;  // no reference at all
    c.reference.reset(new SDReference{});
    // The first byte decides the shape: bit 0x80 takes an arbitrary 32-bit kind, otherwise the
    // kind is 0 to 5, and bit 0x40 leaves the text out. Thus 0x44 gives kind 2 with a null text,
    // expected as "ID0".
    c.reference->kind = shape & 0x80 ? in.take<uint32_t>() : shape % 6;
    const bool withText = (shape & 0x40) == 0;
    switch (c.reference->kind) {
        case 0:
            // The first member is a pointer to nowhere, so a formatter that followed it would
            // crash.
            c.target.reset(new SDReferenceTarget{reinterpret_cast<void*>(0x1234), in.take<uint32_t>(), nullptr});
            if (withText) c.text = makeHostText(in);
            c.target->text = c.text.record();
            c.reference->payload.target = c.target.get();
            // A text takes precedence over the number, which matters only when this pointer is
            // null. It points into the heap block that c.text owns, so c must outlive the check.
            c.expectedText = c.text.record();
            c.fallbackNumber = c.target->number;
            break;
        case 1:
        case 3:
            c.reference->payload.number = in.take<uint32_t>();
            c.fallbackNumber = c.reference->payload.number;
            break;
        case 2:
        case 4:
            if (withText) c.text = makeHostText(in);
            c.reference->payload.text = c.text.record();
            c.expectedText = c.text.record();
            break;
        default:
            // Other kinds leave the payload unread: fill it with bits that
            // would crash if taken for a pointer.
            c.reference->payload.number = 0xDEADBEEFu;
            break;
    }
}

void checkReferenceText(const ReferenceCase& c, SDResult result, const SDStringRef& out, OutputBuffer& buffer) {
    if (c.expectedText != nullptr) {
        const SDHostText* text = c.expectedText;
        if (text->length + 1 <= buffer.capacity()) {
            FUZZ_CHECK(result == SD_OK);
            FUZZ_CHECK(out.length == text->length && out.text == buffer.data());
            // The comparison is by bytes because the host text may hold zeros or any other units,
            // which the std::string helpers cannot represent.
            FUZZ_CHECK(std::memcmp(buffer.data(), text->text, text->length * sizeof(SDChar)) == 0);
            FUZZ_CHECK(buffer.data()[text->length] == 0);
            FUZZ_CHECK(buffer.untouchedFrom(text->length + 1));
        } else {
            FUZZ_CHECK(result == SDERR_BUFFERTOOSMALL);
            FUZZ_CHECK(out.length == text->length);
            FUZZ_CHECK(buffer.untouchedFrom(0));
        }
        return;
    }
    // "ID" and the hexadecimal digits of the number, least significant first.
    std::string expected = "ID";
    // The low digit comes first, so 0x1A gives "IDA1". The loop tests at its end so that 0 still
    // gives one digit, "ID0".
    uint32_t number = c.fallbackNumber;
    do {
        expected += "0123456789ABCDEF"[number & 0xF];
        number >>= 4;
    } while (number != 0);
    // The formatter asks for 12 units whatever the number, although "ID", 8 digits and the zero
    // take 11; at capacity 11 a refusal with the length unchanged is expected.
    checkTerminatedCopy(result, out, buffer, expected, 12, RefusedLength::Unchanged);
}

void checkIdRef(fuzz::ByteReader& in, uint32_t capacity) {
    ReferenceCase c;
    buildReference(in, c);
    // This is null when the input chose no reference; the formatter then gets a valid pointer to a
    // null pointer.
    const SDReference* reference = c.reference.get();
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    checkReferenceText(c, SDIdRefToString(&reference, &out), out, buffer);
}

void checkId(fuzz::ByteReader& in, uint32_t capacity) {
    const bool withOwner = in.bit();
    ReferenceCase c;
    buildReference(in, c);
    std::unique_ptr<SDIdOwner> owner;
    if (withOwner) {
        owner.reset(new SDIdOwner);
        // The host's words are filled with a bad address, so a formatter that followed one would
        // crash instead of passing.
        for (auto& word : owner->hostWords) word = reinterpret_cast<void*>(0xDEADBEEFu);
        owner->reference = c.reference.get();
    } else {
        // With no owner the formatter cannot reach the reference built above, so the expectation
        // falls back to "ID0" whatever that reference held.
        c.expectedText = nullptr;
        c.fallbackNumber = 0;
    }
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    checkReferenceText(c, SDIdToString(owner.get(), &out), out, buffer);
}

// ---- Temporal values ---------------------------------------------------------

std::string zoneText(const SDTimeZone& zone) {
    if (!zone.present) return "";
    // The utc flag wins over the sign, hours and minutes, which may hold anything in a raw record.
    if (zone.utc) return "Z";
    return (zone.negative ? "-" : "+") +
           printed("%02ld:%02ld", static_cast<long>(zone.hours), static_cast<long>(zone.minutes));
}
std::string dateText(const SDCalendarDate& date) {
    // The widths are minimums: year 5 prints as "0005", while a month of 123 keeps its three
    // digits. Raw records hold such values, and the formatter must match them too.
    return printed("%04ld-%02ld-%02ld", static_cast<long>(date.year), static_cast<long>(date.month),
                   static_cast<long>(date.day));
}
std::string clockText(const SDClockTime& time) {
    // Seconds get two decimals but no leading zero: 9 hours, 5 minutes and 7 seconds print as
    // "09:05:7.00".
    return printed("%02ld:%02ld:%.2f", static_cast<long>(time.hours), static_cast<long>(time.minutes), time.seconds);
}

// Arbitrary bits would leave some doubles that print 300 digits; that is
// part of what the formatters must take, so seconds come raw from the input.
template <class Record>
std::unique_ptr<Record> rawRecord(fuzz::ByteReader& in) {
    std::unique_ptr<Record> record(new Record);
    in.read(record.get(), sizeof(Record));
    return record;
}

template <class Record>
void checkTemporal(SDResult (*format)(const Record*, SDStringRef*), std::string (*reference)(const Record&),
                   SDResult (*parse)(const SDChar*, Record*), fuzz::ByteReader& in, uint32_t capacity) {
    const auto record = rawRecord<Record>(in);
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    const SDResult result = format(record.get(), &out);
    checkBareCopy(result, out, buffer, reference(*record));
    // The text reads back as the record, where the format can carry it.
    const Record expected = fuzz::normalized(*record);
    // A refused call left no text to parse, and some records, such as one whose seconds need more
    // than two decimals, cannot come back equal.
    if (result != SD_OK || !fuzz::recordSurvives(expected)) return;
    // The formatter wrote no terminator, and the parser takes no length, so it needs a copy that
    // ends in a zero.
    const auto text = fuzz::terminatedCopy(buffer.data(), out.length);
    std::unique_ptr<Record> back(new Record);
    FUZZ_CHECK(parse(text.get(), back.get()) == SD_OK);
    FUZZ_CHECK(fuzz::same(*back, expected));
}

// A formatter that writes in more than one way (datatypes/readings.h):
// each fast writing that this processor runs, which may decline with the
// buffer and *out untouched, and the formatter at each level it runs, all
// held to the reference; then the exported formatter's checks above.
template <class Record>
void checkTemporalWritings(tavsd::internal::WriterFamily family, tavsd::internal::Writing formatter,
                           SDResult (*format)(const Record*, SDStringRef*), std::string (*reference)(const Record&),
                           SDResult (*parse)(const SDChar*, Record*), fuzz::ByteReader& in, uint32_t capacity) {
    // The record is read from a copy of the reader, so that checkTemporal at the end reads the
    // same bytes from in and tests the same value.
    fuzz::ByteReader again = in;
    const auto record = rawRecord<Record>(again);
    const std::string expected = reference(*record);
    const auto check = [&](tavsd::internal::Writing write, bool mayDecline) {
        OutputBuffer buffer(capacity);
        SDStringRef out = buffer.ref();
        const SDResult result = write(record.get(), &out);
        // A formatter called with mayDecline false has no such way out: kDeclined goes on to
        // checkBareCopy, which accepts only SD_OK or SDERR_BUFFERTOOSMALL.
        if (result == tavsd::internal::kDeclined && mayDecline) {
            FUZZ_CHECK(out.length == capacity && out.text == buffer.data() && buffer.untouchedFrom(0));
            return;
        }
        checkBareCopy(result, out, buffer, expected);
    };
    const tavhost::ProcessorLevel detected = tavhost::detectedProcessorLevel();
    for (const tavsd::internal::WritingRow& row : tavsd::internal::kWritings) {
        // The fast writings are called directly, past any choice by level, so rows above the
        // detected level must be skipped: their instructions may not exist here. The comparison
        // needs the levels to be numbered in rising order.
        if (row.family == family && row.level != tavhost::ProcessorLevel::plain && row.level <= detected) {
            check(row.write, true);
        }
    }
    for (uint32_t level = 0; level <= static_cast<uint32_t>(detected); ++level) {
        HostCapProcessorLevel(level);
        check(formatter, false);
    }
    // The cap outlasts the call that sets it. Left in place, it would hold for the checks below
    // and for later inputs in the same process.
    HostCapProcessorLevel(HOST_LEVEL_UNCAPPED);
    checkTemporal(format, reference, parse, in, capacity);
}

std::string dateReference(const SDDate& v) { return (v.negative ? "-" : "") + dateText(v.date) + zoneText(v.timeZone); }
std::string timeReference(const SDTime& v) { return clockText(v.time) + zoneText(v.timeZone); }
std::string dateTimeReference(const SDDateTime& v) {
    return (v.negative ? "-" : "") + dateText(v.date) + "T" + clockText(v.time) + zoneText(v.timeZone);
}
std::string durationReference(const SDDuration& v) {
    // The flags, not the values, decide what is printed: a present 0 gives "0Y", and with no flag
    // set the text is just "P".
    std::string text = v.negative ? "-P" : "P";
    if (v.yearsPresent) text += std::to_string(v.years) + "Y";
    if (v.monthsPresent) text += std::to_string(v.months) + "M";
    if (v.daysPresent) text += std::to_string(v.days) + "D";
    // The T separates the two uses of M: 1 month and 30 minutes give "P1MT30M", 30 minutes alone
    // "PT30M".
    if (v.hoursPresent || v.minutesPresent || v.secondsPresent) text += "T";
    if (v.hoursPresent) text += std::to_string(v.hours) + "H";
    if (v.minutesPresent) text += std::to_string(v.minutes) + "M";
    if (v.secondsPresent) text += printed("%.2f", v.seconds) + "S";
    return text;
}

// ---- Not implemented ------------------------------------------------------------

void checkNotImplemented(fuzz::ByteReader& in, uint32_t capacity) {
    using Formatter = SDResult (*)(const void*, SDStringRef*);
    static const Formatter names[] = {SDBase64BinaryToString,
                                      SDDecimalToString,
                                      SDEntitiesToString,
                                      SDGDayToString,
                                      SDGMonthDayToString,
                                      SDGMonthToString,
                                      SDGYearToString,
                                      SDGYearMonthToString,
                                      SDIdRefsToString,
                                      SDLanguageToString,
                                      SDNMTokensToString,
                                      SDNegativeIntegerToString,
                                      SDNonPositiveIntegerToString};
    const Formatter format = names[in.byte() % (sizeof names / sizeof names[0])];
    OutputBuffer buffer(capacity);
    SDStringRef out = buffer.ref();
    // Eight readable bytes stand behind the pointer, but the result must be the same whatever they
    // hold.
    const uint64_t value = in.take<uint64_t>();
    FUZZ_CHECK(format(&value, &out) == SDERR_NOTIMPLEMENTED);
    // A formatter that is not implemented must leave the whole ref as it was, so length still
    // holds the capacity.
    FUZZ_CHECK(out.length == capacity && out.text == buffer.data() && buffer.untouchedFrom(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    // The order and width of these reads define the input format; changing them gives saved inputs
    // a different meaning.
    const uint8_t which = in.byte();
    const uint32_t capacity = in.take<uint16_t>() % 1024;
    // Cases 0 to 22 are named and 23 falls to the default, so a new case needs a larger modulus as
    // well, which also remaps saved inputs.
    switch (which % 24) {
        case 0: checkBoolean(in, capacity); break;
        case 1: checkHex(in, capacity); break;
        // The value type is deduced from both functions, so a formatter paired with a parser of
        // another type does not compile.
        case 2: checkDecimal(SDIntToString, SDIntFromString, in, capacity); break;
        case 3: checkDecimal(SDLongToString, SDLongFromString, in, capacity); break;
        case 4: checkDecimal(SDIntegerToString, SDIntegerFromString, in, capacity); break;
        case 5: checkDecimal(SDShortToString, SDShortFromString, in, capacity); break;
        case 6: checkDecimal(SDByteToString, SDByteFromString, in, capacity); break;
        case 7: checkDecimal(SDUnsignedLongToString, SDUnsignedLongFromString, in, capacity); break;
        case 8: checkDecimal(SDUnsignedIntToString, SDUnsignedIntFromString, in, capacity); break;
        case 9: checkDecimal(SDUnsignedShortToString, SDUnsignedShortFromString, in, capacity); break;
        case 10: checkDecimal(SDUnsignedByteToString, SDUnsignedByteFromString, in, capacity); break;
        case 11: checkDecimal(SDNonNegativeIntegerToString, SDNonNegativeIntegerFromString, in, capacity); break;
        case 12: checkDecimal(SDPositiveIntegerToString, SDPositiveIntegerFromString, in, capacity); break;
        case 13: checkDouble(in, capacity); break;
        case 14: checkFloat(in, capacity); break;
        case 15: checkHostTextPassThrough(SDStringToString, in, capacity); break;
        case 16: checkHostTextPassThrough(SDAnyUriToString, in, capacity); break;
        case 17: checkIdRef(in, capacity); break;
        case 18: checkId(in, capacity); break;
        case 19: checkTemporal(SDDateToString, dateReference, SDDateFromString, in, capacity); break;
        case 20: checkTemporal(SDTimeToString, timeReference, SDTimeFromString, in, capacity); break;
        case 21:
            checkTemporalWritings(tavsd::internal::WriterFamily::dateTime, tavsd::internal::formatDateTime,
                                  SDDateTimeToString, dateTimeReference, SDDateTimeFromString, in, capacity);
            break;
        case 22:
            checkTemporalWritings(tavsd::internal::WriterFamily::duration, tavsd::internal::formatDuration,
                                  SDDurationToString, durationReference, SDDurationFromString, in, capacity);
            break;
        default: checkNotImplemented(in, capacity); break;
    }
    return 0;
}
