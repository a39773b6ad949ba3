// The line of the input that a message points at, with a caret under the
// column, as compilers print it. A long line is cut around the column, so
// that the excerpt stays short whatever the line's length.
#pragma once

#include <cstdint>
#include <string>

namespace sdtool {

// Whether messages carry the excerpt: on a terminal only (Auto), or as
// --source and --no-source force.
enum class SourceLines : uint8_t { Auto, Always, Never };

// Columns of the line shown on each side of the caret at most.
inline constexpr size_t kExcerptReach = 40;

// Two lines, "  TEXT\n  CARET\n", for the byte `at` of the input bytes
// [begin, end) that are at hand (the line may reach beyond them: it is cut
// there with "..."; `beginStartsInput` tells whether a line start is
// before `begin`). Empty when the bytes there are no UTF-8 text (a
// document in another encoding) or `at` is outside them.
std::string sourceExcerpt(const char* begin, const char* end, const char* at, bool beginStartsInput);

// Whether to print the excerpt to the stream of file descriptor `fd`.
bool showSource(SourceLines choice, bool json, int fd);

}  // namespace sdtool
