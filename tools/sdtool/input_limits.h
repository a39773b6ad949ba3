// The sizes past which sdtool refuses its input rather than hold it: the
// parts of an input that have to be in memory whole (a start tag, the open
// elements, a batch line) are bounded, and the options below raise the
// bounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sdtool {

struct InputLimits {
    // check: one piece of markup (a start tag with its attributes, a
    // comment, a processing instruction, a declaration), in bytes of UTF-8
    // text (inflated text for .gz input).
    uint64_t tagBytes = uint64_t{1} << 20;
    // check: elements open at once.
    uint64_t depth = 10000;
    // parse --batch: one line, without its line end.
    uint64_t lineBytes = uint64_t{1} << 20;
    // Which were given on the command line, for "belongs to" messages.
    bool tagGiven = false, depthGiven = false, lineGiven = false;
};

inline constexpr uint64_t kMostLimit = uint64_t{1} << 40;

enum class LimitOption { NotALimit, Read, Bad };

// Reads `arg` (and the value after it, at argv[i + 1], which moves `i`)
// when it is one of --max-tag-bytes, --max-depth, --max-line-bytes, with the
// value as N or =N.
LimitOption readLimitOption(std::string_view arg, int argc, char** argv, int& i, InputLimits& limits);
// What is wrong with the value of the limit option `arg`.
std::string limitOptionProblem(std::string_view arg);

// A limit option given to a command that has no use for it, or null.
const char* misplacedLimitOption(const InputLimits& limits, bool isCheck, bool isBatch);

// "--max-depth raises the limit", for the refusal messages.
std::string raiseHint(const char* option);

}  // namespace sdtool
