// Generated texts for the differential test of the real-number conversion:
// every form strtod reads, and the ways a text can end or go wrong.
#pragma once

#include <string>
#include <vector>

namespace parser_test {

// A deterministic corpus of a few thousand UTF-16 texts (some hold units
// above 0xFF). None holds a zero unit.
std::vector<std::u16string> realCorpus();

// The text narrowed as the conversion narrows it: a unit above 0xFF
// becomes the byte 0xFF.
std::string narrowForReference(const std::u16string& text);

}  // namespace parser_test
