// Corpora of attribute texts, one per datatype and size, as documents hold
// them. Each text is kept twice, as zero-terminated UTF-16 (what tavsd
// reads) and as the same characters in 8 bits (what the peers that take
// 8-bit text read), one text after another in one buffer each, as the
// attribute values of a document lie in its buffer. The same seed gives the
// same texts on every machine.
//
// Three corpora, one column each in the table:
// - small: 4,096 texts per type; a pass repeats the same texts, which the
//   branch predictor partly learns. Kept to show that difference.
// - large: at least 1,000,000 distinct texts per type (where the type has
//   that many), shuffled, drawn from the distributions that
//   large_corpus.cpp documents; no pass repeats what the predictor saw
//   within it.
// - repeating: 65,536 texts per type drawn from a few dozen short, common
//   values with the repetition documents show (repeating_corpus.cpp);
//   drawn at random, so the order is not learnt, but the forms are few.
// The targets are judged on the repeating and the large corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corpus {

class TextCorpus {
public:
    void add(std::string_view text);
    std::size_t size() const { return first_.size(); }
    const char16_t* wide(std::size_t i) const { return wide_.data() + first_[i]; }
    const char* narrow(std::size_t i) const { return narrow_.data() + first_[i]; }
    std::size_t length(std::size_t i) const { return length_[i]; }
    std::string_view narrowView(std::size_t i) const { return {narrow(i), length(i)}; }

private:
    std::vector<char16_t> wide_;
    std::vector<char> narrow_;
    std::vector<uint64_t> first_;
    std::vector<uint32_t> length_;
};

// Which corpus a benchmark reads: its Google Benchmark argument.
enum Size : int64_t { kSmall = 0, kLarge = 1, kRepeating = 2 };

// The generators of one size.
struct Generators {
    TextCorpus (*int32)();
    TextCorpus (*int16)();
    TextCorpus (*uint32)();
    TextCorpus (*hexBinary)();
    TextCorpus (*boolean)();
    TextCorpus (*real)();
    TextCorpus (*dateTime)();
    TextCorpus (*duration)();
};

// small: int32 of one to ten digits, about a third negative; int16 and
// uint32 likewise, in range; hexBinary of two to eight digits of either
// case; "true" and "false"; doubles, half shortest round-trip texts of
// values from 1e-12 to 1e12, half literals as people write them (3.14,
// -0.001, 1250); dateTimes of 1970 to 2037 with fractions of one to six
// digits or none and no timezone, "Z" or an offset; durations of eleven
// field mixes (PT30M, P3D, P1Y2M3DT4H5M6.5S, -P10D, PT0.25S ...).
extern const Generators kSmallCorpus;
// large: see large_corpus.cpp.
extern const Generators kLargeCorpus;
// repeating: see repeating_corpus.cpp.
extern const Generators kRepeatingCorpus;

inline const Generators& generatorsOf(int64_t size) {
    return size == kLarge ? kLargeCorpus : size == kRepeating ? kRepeatingCorpus : kSmallCorpus;
}

}  // namespace corpus
