// The dateTime and duration formatters' wide writings, and the formatters at
// every processor level, against their plain twins: the same result, the
// same length and the same units, at every capacity around the text's
// length, nothing written past the text or into a buffer that is too
// small; records at the wide writings' limits and beyond them (which they
// decline), odd flags and garbage in the fields that the text leaves out;
// the record and the buffer at the edge of accessible memory at every
// alignment.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "datatypes/converters.h"
#include "datatypes/readings.h"
#include "datatypes/temporal.h"
#include "tavsd/tavhost_testing.h"

namespace {

using tavsd::internal::kDeclined;
using tavsd::internal::WriterFamily;
using tavsd::internal::Writing;

// One way to produce the text: either a fast writing called directly or the public formatter run
// under a level cap.
struct WritingPath {
    std::string name;
    Writing write;
    // True for fast writings, which may answer kDeclined. The formatter has to produce a result
    // for any record.
    bool mayDecline;
    uint32_t level;  // the cap set around the call, HOST_LEVEL_UNCAPPED for none
};

// Every fast writing of the family that this processor runs, and the
// formatter at each level it runs.
std::vector<WritingPath> writingPaths(WriterFamily family, Writing formatter) {
    std::vector<WritingPath> paths;
    // Rows above this level are left out, because they may use instructions that this processor
    // lacks.
    const tavhost::ProcessorLevel detected = tavhost::detectedProcessorLevel();
    for (const tavsd::internal::WritingRow& row : tavsd::internal::kWritings) {
        // The plain row is skipped, since it is the reference that the others are compared with.
        if (row.family == family && row.level != tavhost::ProcessorLevel::plain && row.level <= detected) {
            paths.push_back({row.name, row.write, true, HOST_LEVEL_UNCAPPED});
        }
    }
    // Level 0 and the detected level are both included, so this adds detected + 1 paths.
    // expectTwinsOnGeneratedRecords relies on that count.
    for (uint32_t level = 0; level <= static_cast<uint32_t>(detected); ++level) {
        paths.push_back(
            {std::string("formatter at ") + tavhost::processorLevelName(static_cast<tavhost::ProcessorLevel>(level)),
             formatter, false, level});
    }
    return paths;
}

// Finds the reference for a family in the same table that supplies the fast writings. A family
// without a plain row is recorded as a test failure and gives null.
Writing plainWritingOf(WriterFamily family) {
    for (const tavsd::internal::WritingRow& row : tavsd::internal::kWritings) {
        if (row.family == family && row.level == tavhost::ProcessorLevel::plain) return row.write;
    }
    ADD_FAILURE() << "no plain writing";
    return nullptr;
}

// Not an ASCII character, so it cannot be mistaken for a digit, sign or designator of the text.
constexpr SDChar kUnwritten = 0xBEEF;
// Must exceed the longest text, because pathsAgree measures the length at this capacity. A
// dateTime of extreme fields and -DBL_MAX seconds takes 398 units.
constexpr std::size_t kRoom = 400;

// One call into a preset buffer of kRoom units with capacity `capacity`.
struct Written {
    SDResult result;
    uint32_t length;
    // The pointer after the call, kept to check that the writing did not redirect it.
    SDChar* text;
    // The whole buffer, including what lies behind the text, so stray writes can be seen.
    std::vector<SDChar> units;
};
Written writeWith(const WritingPath& path, Writing write, const void* record, uint32_t capacity) {
    Written written{0, 0, nullptr, std::vector<SDChar>(kRoom, kUnwritten)};
    // The length field goes in as the capacity and comes back as the length of the text.
    SDStringRef out{capacity, written.units.data()};
    // The cap outlives the call, so it is lifted right after it; otherwise the next path would run
    // under this one's level.
    if (path.level != HOST_LEVEL_UNCAPPED) HostCapProcessorLevel(path.level);
    written.result = write(record, &out);
    if (path.level != HOST_LEVEL_UNCAPPED) HostCapProcessorLevel(HOST_LEVEL_UNCAPPED);
    written.length = out.length;
    // Stays valid when the result is returned, because moving a vector keeps its storage. Copying
    // a Written would leave text pointing into the old buffer.
    written.text = out.text;
    return written;
}

// Every path against the plain writing at the capacities around the text's
// length; false at the first difference. *taken counts the records that
// the fast writings wrote themselves.
bool pathsAgree(const std::vector<WritingPath>& paths, Writing plain, const void* record, const std::string& shown,
                std::size_t* taken) {
    const WritingPath plainPath{"plain", plain, false, HOST_LEVEL_UNCAPPED};
    // The true length is measured first with ample room, since the capacities below are placed
    // around it.
    const uint32_t length = writeWith(plainPath, plain, record, kRoom).length;
    for (const WritingPath& path : paths) {
        bool tookIt = false;
        // For a text of 20 units these are 0 and 19, which are too small, 20, which fits exactly,
        // then 21, 64 and 400. An off-by-one in the capacity check shows at 19 or 20.
        for (const uint32_t capacity : {0u, length - 1, length, length + 1, 64u, static_cast<uint32_t>(kRoom)}) {
            // The buffer has only kRoom units, so a larger capacity would promise room that is not
            // there.
            if (capacity > kRoom) continue;
            // The plain writing runs again for each capacity, because its result and what it
            // leaves in the buffer depend on it.
            const Written expected = writeWith(plainPath, plain, record, capacity);
            const Written got = writeWith(path, path.write, record, capacity);
            // A formatter that returned kDeclined does not enter this branch; it goes on to the
            // comparison with the plain result.
            if (got.result == kDeclined && path.mayDecline) {
                // A declining writing leaves *out and the buffer as they were.
                const bool untouched =
                    got.length == capacity &&
                    std::all_of(got.units.begin(), got.units.end(), [](SDChar unit) { return unit == kUnwritten; });
                if (!untouched) {
                    ADD_FAILURE() << path.name << " declined " << shown << " after writing";
                    return false;
                }
                continue;
            }
            tookIt = true;
            // The units are compared over the full buffer: behind the text, and after a failure,
            // both sides must hold the same preset marks.
            if (got.result != expected.result || got.length != expected.length || got.text != got.units.data() ||
                got.units != expected.units) {
                ADD_FAILURE() << path.name << ", " << shown << " at capacity " << capacity << ": result " << got.result
                              << " (plain " << expected.result << "), length " << got.length << " (plain "
                              << expected.length << "), text "
                              << std::string(got.units.begin(), got.units.begin() + std::min<uint32_t>(got.length, 64))
                              << " (plain "
                              << std::string(expected.units.begin(),
                                             expected.units.begin() + std::min<uint32_t>(expected.length, 64))
                              << ")";
                return false;
            }
        }
        // Counted once per record and path, however many capacities were taken. Formatter paths
        // are not counted, so they cannot hide a fast writing that declines everything.
        if (tookIt && path.mayDecline) ++*taken;
    }
    return true;
}

// Fields and seconds at the wide writings' limits, beyond them, and in the
// ranges that documents hold.
class RecordGenerator {
public:
    // One draw in eight takes an edge value, one a number of up to eight digits, one any 32-bit
    // value; the other five stay between 0 and usual.
    int32_t field(int32_t usual) {
        switch (pick(8)) {
            case 0: {
                // Mostly the last value of one digit count and the first of the next, up to
                // 99999999 and 100000000, where eight digits become nine. Negative values and both
                // int32_t limits are included.
                constexpr int32_t kEdges[] = {0,
                                              9,
                                              10,
                                              99,
                                              100,
                                              999,
                                              1000,
                                              9999,
                                              10000,
                                              99999999,
                                              100000000,
                                              12345678,
                                              -1,
                                              -99,
                                              std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()};
                return kEdges[pick(std::size(kEdges))];
            }
            case 1: return static_cast<int32_t>(pick(100000000));
            // Keeps the low 32 bits of the draw, so about half of these fields are negative.
            case 2: return static_cast<int32_t>(static_cast<uint32_t>(random_()));
            // The added 1 makes usual itself possible: field(12) gives 0 to 12.
            default: return static_cast<int32_t>(pick(static_cast<uint64_t>(usual) + 1));
        }
    }
    double seconds() {
        switch (pick(8)) {
            case 0:
            case 6:
            // Together with the two cases above, three draws in eight are plain hundredths from
            // 0.00 to 59.99.
            case 7: return static_cast<double>(pick(6000)) / 100;
            case 1: return std::uniform_real_distribution<double>(0, 86400)(random_);
            // Odd eighths end in .125, .375, .625 or .875. A double holds them exactly, so they
            // lie truly halfway between two hundredths and test the rounding to even.
            case 2: return static_cast<double>(2 * pick(100000) + 1) / 8;  // ties at the third decimal
            case 3: {
                // Holds both signed zeros, decimal near-ties such as 0.005 and 59.995, values that
                // round up to one more digit such as 99.995, 2 to the 19th with the double just
                // below it, and non-finite values.
                const double kEdges[] = {0.0,
                                         -0.0,
                                         0.005,
                                         0.015,
                                         59.995,
                                         99.995,
                                         524288.0,
                                         std::nextafter(524288.0, 0.0),
                                         999999.995,
                                         DBL_MIN,
                                         DBL_TRUE_MIN,
                                         -DBL_TRUE_MIN,
                                         1e22,
                                         -1.5,
                                         std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         -std::numeric_limits<double>::quiet_NaN()};
                return kEdges[pick(std::size(kEdges))];
            }
            case 4:
                // The exponent runs from -80 to 19, so the values reach from tiny fractions that
                // round to 0.00 to just under 2 to the 20th.
                return std::ldexp(std::uniform_real_distribution<double>(1, 2)(random_),
                                  static_cast<int>(pick(100)) - 80);
            // Any bit pattern: huge and subnormal numbers, infinities and NaNs with odd payloads
            // can all turn up.
            default: return std::bit_cast<double>(random_());
        }
    }
    // Mostly 0 or 1, sometimes another value that counts as set.
    int32_t flag() {
        // The forced top bit keeps the value from being zero, so it counts as set whatever the
        // other bits are.
        if (pick(8) == 0) return static_cast<int32_t>(static_cast<uint32_t>(random_()) | 0x80000000u);
        return static_cast<int32_t>(pick(2));
    }

    SDDateTime dateTime() {
        SDDateTime record;
        // Padding, if the layout has any, starts out as zero, since shownRecord later reads the
        // record as raw words.
        std::memset(&record, 0, sizeof record);
        record.negative = pick(10) == 0 ? flag() : 0;
        record.date = {field(2100), field(12), field(31)};
        record.time = {field(23), field(59), seconds()};
        // utc is drawn for only a third of the records, because a "Z" hides the offset and would
        // leave its sign and digits untested.
        record.timeZone = {flag(), pick(3) == 0 ? flag() : 0, flag(), field(14), field(59)};
        return record;
    }
    SDDuration duration() {
        SDDuration record;
        std::memset(&record, 0, sizeof record);
        // Elements of a braced list are evaluated left to right, so the draws happen in a fixed
        // order. Fields whose flag is 0 still get a value, which must not show in the text.
        record = {pick(10) == 0 ? flag() : 0,
                  flag(),
                  field(99),
                  flag(),
                  field(11),
                  flag(),
                  field(31),
                  flag(),
                  field(23),
                  flag(),
                  field(59),
                  flag(),
                  seconds()};
        return record;
    }

private:
    // count must not be 0. The result lies between 0 and count - 1.
    uint64_t pick(uint64_t count) { return random_() % count; }
    // A fixed seed gives the same sequence in each run, so the record number in a failure message
    // can be found again.
    std::mt19937_64 random_{20270102};
};

template <typename Record>
std::string shownRecord(const Record& record) {
    std::string shown;
    // The record is shown as its raw 32-bit words, a double as two of them. This keeps what a
    // decimal text would lose, such as the payload of a NaN.
    const auto* words = reinterpret_cast<const uint32_t*>(&record);
    for (std::size_t i = 0; i < sizeof record / 4; ++i) shown += (i == 0 ? "{" : " ") + std::to_string(words[i]);
    return shown + "}";
}

template <typename Record, typename Generate>
void expectTwinsOnGeneratedRecords(WriterFamily family, Writing formatter, Generate generate) {
    const std::vector<WritingPath> paths = writingPaths(family, formatter);
    const Writing plain = plainWritingOf(family);
    // A new generator for each call, so one test's records do not depend on which tests ran
    // before.
    RecordGenerator generator;
    std::size_t taken = 0;
    constexpr int kRecords = 40000;
    for (int i = 0; i < kRecords; ++i) {
        const Record record = generate(generator);
        // Stops at the first differing record, so one defect does not produce thousands of
        // messages.
        ASSERT_TRUE(pathsAgree(paths, plain, &record, shownRecord(record), &taken)) << "record " << i;
    }
    // The fast writings must take the records in their range, not decline
    // everything.
    if (paths.size() > 1 + static_cast<std::size_t>(tavhost::detectedProcessorLevel())) {
        // 40000 / 20 = 2000 records at least, counted over all fast writings of the family
        // together.
        EXPECT_GT(taken, static_cast<std::size_t>(kRecords) / 20);
    }
}

TEST(TemporalTextWidePath, DateTimeAgreesWithThePlainWriting) {
    expectTwinsOnGeneratedRecords<SDDateTime>(WriterFamily::dateTime, tavsd::internal::formatDateTime,
                                              [](RecordGenerator& g) { return g.dateTime(); });
}

TEST(TemporalTextWidePath, DurationAgreesWithThePlainWriting) {
    expectTwinsOnGeneratedRecords<SDDuration>(WriterFamily::duration, tavsd::internal::formatDuration,
                                              [](RecordGenerator& g) { return g.duration(); });
}

// Every field set of a duration with every digit count up to the limit of
// the wide writing and one past it.
TEST(TemporalTextWidePath, DurationEveryFieldSetAndDigitCount) {
    const std::vector<WritingPath> paths = writingPaths(WriterFamily::duration, tavsd::internal::formatDuration);
    const Writing plain = plainWritingOf(WriterFamily::duration);
    std::size_t taken = 0;
    // Covers one to nine digits; 99999999 is the last value of eight digits and 100000000 the
    // first of nine.
    constexpr int32_t kNumbers[] = {0, 7, 42, 305, 9999, 10000, 654321, 7654321, 99999999, 100000000};
    constexpr double kSeconds[] = {0.0, 0.5, 7.125, 59.995, 86400.0, 123456.789, 524287.999};
    // Seven bits: bit 0 is the sign, bits 1 to 5 are years to minutes and bit 6 is seconds. Set 37
    // (32 + 4 + 1) is negative with months and minutes, and its variant 0 reads "-P7MT9999M".
    for (unsigned set = 0; set < 128; ++set) {
        for (std::size_t variant = 0; variant < std::size(kNumbers); ++variant) {
            SDDuration d{};
            d.negative = (set & 1) != 0;
            // Pointers to members in the order of the text, so one loop can set flag and number of
            // the same field by index.
            int32_t SDDuration::*const flags[] = {&SDDuration::yearsPresent, &SDDuration::monthsPresent,
                                                  &SDDuration::daysPresent, &SDDuration::hoursPresent,
                                                  &SDDuration::minutesPresent};
            int32_t SDDuration::*const numbers[] = {&SDDuration::years, &SDDuration::months, &SDDuration::days,
                                                    &SDDuration::hours, &SDDuration::minutes};
            for (std::size_t field = 0; field < 5; ++field) {
                d.*flags[field] = (set >> (field + 1)) & 1;
                // Each field starts one step further in the list, so neighbours differ in digit
                // count: variant 8 gives 99999999, 100000000, 0, 7 and 42. Absent fields are
                // filled too.
                d.*numbers[field] = kNumbers[(variant + field) % std::size(kNumbers)];
            }
            d.secondsPresent = (set >> 6) & 1;
            // There are seven seconds for ten variants, so variants 7 to 9 use the first three
            // again.
            d.seconds = kSeconds[variant % std::size(kSeconds)];
            ASSERT_TRUE(pathsAgree(paths, plain, &d, shownRecord(d), &taken)) << "set " << set;
        }
    }
}

// A page of memory between two inaccessible ones.
class GuardedPage {
public:
    GuardedPage() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        // All three pages are reserved without access, and only the middle one is opened below.
        // The outer two therefore stay inaccessible and belong to this mapping.
        void* area = mmap(nullptr, 3 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(area, MAP_FAILED);
        area_ = static_cast<char*>(area);
        EXPECT_EQ(mprotect(area_ + page_, page_, PROT_READ | PROT_WRITE), 0);
    }
    ~GuardedPage() { munmap(area_, 3 * page_); }
    // The destructor unmaps the area, so a copy would unmap the same pages a second time.
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;
    char* start() const { return area_ + page_; }
    // The first byte of the upper inaccessible page: the last usable byte is the one before it.
    char* end() const { return area_ + 2 * page_; }

private:
    std::size_t page_;
    char* area_ = nullptr;
};

// The record ending at the page's end, and the text ending at the end of
// the other page with a capacity of exactly its length, at every
// alignment: a read past the record or a store past the capacity faults.
template <typename Record>
void expectAtPageEdges(Writing formatter, Writing plain, const Record& record) {
    GuardedPage recordPage;
    GuardedPage textPage;
    // Still properly aligned, since the page's end is aligned and the size of a type is a multiple
    // of its alignment.
    auto* placed = reinterpret_cast<Record*>(recordPage.end() - sizeof(Record));
    std::memcpy(placed, &record, sizeof record);
    SDChar expected[kRoom];
    SDStringRef plainOut{kRoom, expected};
    // The reference text is made in ordinary memory from the original record, and its length then
    // sets the exact capacity for the formatter.
    ASSERT_EQ(plain(&record, &plainOut), SD_OK);
    // Steps of one two-byte unit: 32 positions within 64 bytes.
    for (std::size_t shift = 0; shift < 64; shift += 2) {
        // At shift 0 the capacity ends directly at the inaccessible page; each further shift moves
        // the text down by one unit.
        auto* text = reinterpret_cast<SDChar*>(textPage.end() - shift - plainOut.length * sizeof(SDChar));
        SDStringRef out{plainOut.length, text};
        ASSERT_EQ(formatter(placed, &out), SD_OK);
        ASSERT_EQ(out.length, plainOut.length);
        EXPECT_EQ(std::memcmp(text, expected, plainOut.length * sizeof(SDChar)), 0) << "shift " << shift;
        // One unit short: nothing is written, the length is reported.
        auto* shortText = reinterpret_cast<SDChar*>(textPage.end() - shift);
        // The capacity is 0, and at shift 0 the pointer is already the first inaccessible byte, so
        // storing even one unit there would fault.
        SDStringRef shortOut{0, shortText};
        ASSERT_EQ(formatter(placed, &shortOut), SDERR_BUFFERTOOSMALL);
        EXPECT_EQ(shortOut.length, plainOut.length);
    }
}

TEST(TemporalTextWidePath, RecordAndTextAtPageEdges) {
    // Eight digits of year, six of whole seconds and an offset:
    // "-12345678-12-31T23:59:524287.99-14:45", 37 units.
    const SDDateTime longest{1, {12345678, 12, 31}, {23, 59, 524287.99}, {1, 0, 1, 14, 45}};
    // With no sign and no zone this is "0000-01-01T00:00:0.00", 21 units.
    const SDDateTime shortest{0, {0, 1, 1}, {0, 0, 0.0}, {0, 0, 0, 0, 0}};
    // All fields present with eight digits each, and the sign: 2 + 45 + 1 + 10 = 58 units.
    const SDDuration longestDuration{1, 1, 99999999, 1, 99999999, 1, 99999999, 1, 99999999, 1, 99999999, 1, 524287.5};
    // Only the days are present, so the text is "P1D". At three units it is far shorter than a
    // wide store, which must not spill over the capacity.
    const SDDuration shortestDuration{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0.0};
    for (uint32_t level = 0; level <= static_cast<uint32_t>(tavhost::detectedProcessorLevel()); ++level) {
        // Set for a whole round, because the formatters are called directly here and not through
        // writeWith.
        HostCapProcessorLevel(level);
        for (const SDDateTime& record : {longest, shortest}) {
            expectAtPageEdges(tavsd::internal::formatDateTime, plainWritingOf(WriterFamily::dateTime), record);
        }
        for (const SDDuration& record : {longestDuration, shortestDuration}) {
            expectAtPageEdges(tavsd::internal::formatDuration, plainWritingOf(WriterFamily::duration), record);
        }
    }
    // Lifts the cap for the tests that follow. A failed ASSERT in expectAtPageEdges leaves only
    // that function, so this line is still reached.
    HostCapProcessorLevel(HOST_LEVEL_UNCAPPED);
}

}  // namespace
