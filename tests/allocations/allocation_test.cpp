// Every converter, run over the benchmark corpora in both directions, makes
// no heap allocation: neither through the C allocator (nor so operator new)
// nor through the host heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "corpus.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace {

// Texts and value stores, all made before anything is counted.
struct Workload {
    corpus::TextCorpus int32 = corpus::kSmallCorpus.int32();
    corpus::TextCorpus uint32 = corpus::kSmallCorpus.uint32();
    corpus::TextCorpus hex = corpus::kSmallCorpus.hexBinary();
    corpus::TextCorpus boolean = corpus::kSmallCorpus.boolean();
    corpus::TextCorpus reals = corpus::kSmallCorpus.real();
    corpus::TextCorpus dateTimes = corpus::kSmallCorpus.dateTime();
    corpus::TextCorpus dates;  // the date part of each dateTime
    corpus::TextCorpus times;  // the time part, with the timezone
    corpus::TextCorpus durations = corpus::kSmallCorpus.duration();
    // Destination of the string and anyURI parsers. They are handed a bare pointer without a
    // capacity, so whatever they write must fit in these 128 units.
    std::vector<SDChar> textCopy = std::vector<SDChar>(128);
    std::vector<SDHostText*> hostTexts;
    std::vector<SDChar> buffer = std::vector<SDChar>(512);
    uint64_t sink = 0;  // keeps the values observable

    // The corpora are member initializers, so dateTimes is already filled when this body cuts it
    // up and copies it.
    Workload() {
        for (std::size_t i = 0; i < dateTimes.size(); ++i) {
            const std::string_view text = dateTimes.narrowView(i);
            // A text such as 2004-04-12T10:00:00-05:00 has its T at 10: the date is 2004-04-12 and
            // the time 10:00:00-05:00. Without a T, find gives npos, t + 1 wraps to 0, and both
            // parts would be the whole text.
            const std::size_t t = text.find('T');
            dates.add(text.substr(0, t));
            times.add(text.substr(t + 1));
        }
        for (std::size_t i = 0; i < dateTimes.size(); ++i) {
            // The copy below takes length + 1 units, terminator included, so the 64 extra units
            // have room for a text of up to 63.
            auto* record = static_cast<SDHostText*>(operator new(sizeof(SDHostText) + 64 * sizeof(SDChar)));
            record->length = static_cast<uint32_t>(dateTimes.length(i));
            std::copy(dateTimes.wide(i), dateTimes.wide(i) + dateTimes.length(i) + 1, record->text);
            hostTexts.push_back(record);
        }
    }
    // The records came from a bare operator new, so they go back through operator delete and not
    // through a delete expression.
    ~Workload() {
        for (SDHostText* record : hostTexts) operator delete(record);
    }

    // The length goes in as the buffer's 512 units and a formatter stores the length of its result
    // there, so parseAndFormat takes a new reference for each value.
    SDStringRef out() { return SDStringRef{static_cast<uint32_t>(buffer.size()), buffer.data()}; }
};

// Parses every text of `texts` with `parse`, then formats each value back
// with `format` when there is one.
template <typename Value>
void parseAndFormat(Workload& work, const corpus::TextCorpus& texts, SDResult (*parse)(const SDChar*, Value*),
                    SDResult (*format)(const Value*, SDStringRef*)) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Cleared for each text, so that format has a defined value to read even when parse
        // refuses the text and writes nothing.
        Value value{};
        // The status is summed and not checked: this test is about allocations, and a refused text
        // is as good a case as an accepted one.
        work.sink += static_cast<uint64_t>(parse(texts.wide(i), &value));
        if (format != nullptr) {
            SDStringRef out = work.out();
            work.sink += static_cast<uint64_t>(format(&value, &out)) + out.length;
        }
    }
}

// The name shows up in the failure trace. The lambdas capture nothing, so they convert to the
// plain function pointer.
struct Row {
    const char* converters;
    void (*run)(Workload&);
};

// Each row is measured by itself, so a failure names a small group of converters. A converter is
// covered only if some row calls it.
const Row kRows[] = {
    {"boolean", [](Workload& w) { parseAndFormat(w, w.boolean, SDBooleanFromString, SDBooleanToString); }},
    {"hexBinary", [](Workload& w) { parseAndFormat(w, w.hex, SDHexBinaryFromString, SDHexBinaryToString); }},
    {"int, long, integer",
     [](Workload& w) {
         parseAndFormat(w, w.int32, SDIntFromString, SDIntToString);
         parseAndFormat(w, w.int32, SDLongFromString, SDLongToString);
         parseAndFormat(w, w.int32, SDIntegerFromString, SDIntegerToString);
     }},
    {"short, byte",
     [](Workload& w) {
         // The same int32 texts go to the narrower types. One outside the range, as 300 is for a
         // byte, takes the parser's refusal path, which must not allocate either.
         parseAndFormat(w, w.int32, SDShortFromString, SDShortToString);
         parseAndFormat(w, w.int32, SDByteFromString, SDByteToString);
     }},
    {"unsigned long, int, short, byte",
     [](Workload& w) {
         parseAndFormat(w, w.uint32, SDUnsignedLongFromString, SDUnsignedLongToString);
         parseAndFormat(w, w.uint32, SDUnsignedIntFromString, SDUnsignedIntToString);
         parseAndFormat(w, w.uint32, SDUnsignedShortFromString, SDUnsignedShortToString);
         parseAndFormat(w, w.uint32, SDUnsignedByteFromString, SDUnsignedByteToString);
     }},
    {"nonNegativeInteger, positiveInteger",
     [](Workload& w) {
         parseAndFormat(w, w.uint32, SDNonNegativeIntegerFromString, SDNonNegativeIntegerToString);
         parseAndFormat(w, w.uint32, SDPositiveIntegerFromString, SDPositiveIntegerToString);
     }},
    {"double, float",
     [](Workload& w) {
         parseAndFormat(w, w.reals, SDDoubleFromString, SDDoubleToString);
         parseAndFormat(w, w.reals, SDFloatFromString, SDFloatToString);
     }},
    {"date", [](Workload& w) { parseAndFormat(w, w.dates, SDDateFromString, SDDateToString); }},
    {"time", [](Workload& w) { parseAndFormat(w, w.times, SDTimeFromString, SDTimeToString); }},
    {"dateTime", [](Workload& w) { parseAndFormat(w, w.dateTimes, SDDateTimeFromString, SDDateTimeToString); }},
    {"duration", [](Workload& w) { parseAndFormat(w, w.durations, SDDurationFromString, SDDurationToString); }},
    {"string, anyURI",
     [](Workload& w) {
         // The dateTime texts serve as plain strings here; hostTexts[i] holds the same text as
         // dateTimes.wide(i), so both directions work on equal input.
         for (std::size_t i = 0; i < w.dateTimes.size(); ++i) {
             w.sink += static_cast<uint64_t>(SDStringFromString(w.dateTimes.wide(i), w.textCopy.data()));
             w.sink += static_cast<uint64_t>(SDAnyUriFromString(w.dateTimes.wide(i), w.textCopy.data()));
             SDStringRef out = w.out();
             w.sink += static_cast<uint64_t>(SDStringToString(&w.hostTexts[i], &out));
             w.sink += static_cast<uint64_t>(SDAnyUriToString(&w.hostTexts[i], &out));
         }
     }},
    {"ID, IDREF",
     [](Workload& w) {
         for (std::size_t i = 0; i < w.hostTexts.size(); ++i) {
             // The product is cut to its low 32 bits, which spreads neighbouring numbers: i = 1
             // gives 2654435761 and i = 2 gives 1013904226. The target lives on the stack and
             // outlasts both calls that may follow the pointer to it.
             const SDReferenceTarget target{nullptr, static_cast<uint32_t>(i * 2654435761u),
                                            i % 3 == 0 ? w.hostTexts[i] : nullptr};
             SDReference reference{};
             // Kinds cycle through 0 to 4, and the kind decides which payload member is set: 7
             // gives kind 2 and a text, 8 gives kind 3 and a number. The target counts only for
             // kind 0, so its own text is in play when i is a multiple of 15; i = 5 has a target
             // with a null text.
             reference.kind = static_cast<uint32_t>(i % 5);
             if (reference.kind == 0) reference.payload.target = &target;
             if (reference.kind == 1 || reference.kind == 3) reference.payload.number = static_cast<uint32_t>(i);
             if (reference.kind == 2 || reference.kind == 4) reference.payload.text = w.hostTexts[i];
             // Both formatters get the same reference, SDIdRefToString through the address of this
             // pointer and SDIdToString through the owner that holds it.
             const SDReference* pointer = &reference;
             SDIdOwner owner{};
             owner.reference = pointer;
             SDStringRef out = w.out();
             w.sink += static_cast<uint64_t>(SDIdRefToString(&pointer, &out));
             // Renewed because the first call may have changed the length.
             out = w.out();
             w.sink += static_cast<uint64_t>(SDIdToString(&owner, &out));
         }
     }},
    {"not implemented",
     [](Workload& w) {
         // SDDecimalFromString answers SDERR_NOTIMPLEMENTED whatever the text, so one call in each
         // direction is enough.
         SDStringRef out = w.out();
         w.sink += static_cast<uint64_t>(SDDecimalFromString(w.reals.wide(0), w.textCopy.data()));
         w.sink += static_cast<uint64_t>(SDDecimalToString(w.textCopy.data(), &out));
     }},
};

TEST(Allocations, NoConverterAllocates) {
    // Built while counting is off, since its vectors and host texts allocate.
    Workload work;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.converters);
        // Both counters run on from row to row, so each row is judged by the difference from its
        // own start.
        const uint64_t hostBefore = HostHeapAllocationCount();
        const uint64_t mallocBefore = allocations::mallocCount();
        allocations::countMallocs(true);
        row.run(work);
        // Switched off before the expectations, because building a failure message may allocate
        // and would be counted against the row.
        allocations::countMallocs(false);
        EXPECT_EQ(allocations::mallocCount() - mallocBefore, 0u) << "C allocator";
        EXPECT_EQ(HostHeapAllocationCount() - hostBefore, 0u) << "host heap";
    }
    // Reading the sum keeps the converters' results in use, and a sum of zero would suggest that
    // the rows did no work.
    EXPECT_NE(work.sink, 0u);
}

int* volatile keptNumber = nullptr;  // an allocation the compiler must make

// The counter itself sees an allocation, so a zero above means something.
TEST(Allocations, CounterSeesAllocations) {
    const uint64_t mallocBefore = allocations::mallocCount();
    const uint64_t hostBefore = HostHeapAllocationCount();
    allocations::countMallocs(true);
    keptNumber = new int(7);
    // The two counters are separate, so each heap needs an allocation of its own inside the
    // counted stretch.
    void* block = HostHeapAlloc(16);
    allocations::countMallocs(false);
    HostHeapFree(block);
    delete keptNumber;
    // At least one and not exactly one: the host heap may itself go through malloc, and then its
    // block is counted here as well.
    EXPECT_GE(allocations::mallocCount() - mallocBefore, 1u);
    EXPECT_GE(HostHeapAllocationCount() - hostBefore, 1u);
}

}  // namespace
