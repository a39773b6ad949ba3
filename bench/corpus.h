// Deterministic corpora of attribute texts, one per datatype, as a document
// would hold them: mixed lengths, signs, forms and field mixes. Each text is
// kept twice, as zero-terminated UTF-16 (what tavsd reads) and as the same
// characters in 8 bits (what the peers that take 8-bit text read), packed in
// one block each so that no side pays for scattered memory. The same seed
// gives the same texts on every machine.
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
    std::vector<uint32_t> first_;
    std::vector<uint32_t> length_;
};

inline constexpr std::size_t kTexts = 4096;

// Decimal int32 texts: one to ten digits, about a third negative, all in
// range so that every peer reads them.
TextCorpus int32Texts();
// Decimal int16 and uint32 texts, in range.
TextCorpus int16Texts();
TextCorpus uint32Texts();
// hexBinary: two to eight upper- and lower-case digits.
TextCorpus hexBinaryTexts();
// "true" and "false", mixed.
TextCorpus booleanTexts();
// Doubles: half shortest round-trip texts of random values of every
// magnitude from 1e-12 to 1e12 (fixed or exponent form, whichever is
// shorter), half decimal literals as people write them (3.14, -0.001, 1250).
TextCorpus doubleTexts();
// dateTimes of 1970 to 2037: with and without fractions of a second (one to
// six digits), with no timezone, "Z" or an offset.
TextCorpus dateTimeTexts();
// durations with several field mixes (PT30M, P3D, P1Y2M3DT4H5M6.5S, -P10D,
// PT0.25S, P2DT12H ...).
TextCorpus durationTexts();

// The values behind doubleTexts, as the texts read exactly.
std::vector<double> doubleValues();

}  // namespace corpus
