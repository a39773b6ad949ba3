// "did you mean" for a mistyped command or option: the known word nearest to
// what was typed, when it is near enough to be the likely intent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sdtool {

// The nearest of `known` to `typed` (edit distance, a swap of two
// neighbours counting as one edit), or empty when none is within about a
// third of the word's length. A word that `typed` begins, alone among
// `known`, is also taken.
std::string nearestWord(std::string_view typed, const std::vector<std::string_view>& known);

// The options that `command` takes (all of sdtool's when it is empty or
// unknown), the global ones included.
std::string nearestOption(std::string_view typed, std::string_view command);
std::string nearestCommand(std::string_view typed);

// The command word of a command line (the first word that is no option nor
// an option's value), or empty.
std::string_view commandWord(int argc, char** argv);

// "; did you mean X?" or empty.
std::string didYouMean(const std::string& suggestion);

}  // namespace sdtool
