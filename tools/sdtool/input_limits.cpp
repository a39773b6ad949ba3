/*
 * Matches command-line arguments against a small table whose member pointers tie each option to
 * its value and its "given" flag, so that one loop serves them all, and words the messages for bad
 * or misplaced options.
 */
#include "input_limits.h"

#include "text.h"

namespace sdtool {

namespace {

struct LimitSpelling {
    const char* option;
    uint64_t InputLimits::*value;
    bool InputLimits::*given;
};

constexpr LimitSpelling kLimits[] = {
    {"--max-tag-bytes", &InputLimits::tagBytes, &InputLimits::tagGiven},
    {"--max-depth", &InputLimits::depth, &InputLimits::depthGiven},
    {"--max-line-bytes", &InputLimits::lineBytes, &InputLimits::lineGiven},
};

}  // namespace

// On Bad the limits stay as they were, but `i` may already have moved on to the value.
LimitOption readLimitOption(std::string_view arg, int argc, char** argv, int& i, InputLimits& limits) {
    for (const LimitSpelling& limit : kLimits) {
        std::string_view option = limit.option;
        std::string_view value;
        if (arg == option) {
            if (i + 1 < argc) value = argv[++i];
        } else if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=') {
            // "--max-depth=500" gives "500" here, while "--max-depths=500" has no '=' right after
            // the option's name and is passed over.
            value = arg.substr(option.size() + 1);
        } else {
            continue;
        }
        auto number = parseUnsigned(value, kMostLimit);
        if (!number || *number == 0) return LimitOption::Bad;
        limits.*limit.value = *number;
        limits.*limit.given = true;
        return LimitOption::Read;
    }
    return LimitOption::NotALimit;
}

std::string limitOptionProblem(std::string_view arg) {
    std::string_view option = arg.substr(0, arg.find('='));
    return std::string(option) + " needs a number from 1 to " + std::to_string(kMostLimit);
}

// Goes by the flags because a given value may equal the default. Only the first misplaced option
// is named.
const char* misplacedLimitOption(const InputLimits& limits, bool isCheck, bool isBatch) {
    if (!isCheck && limits.tagGiven) return "--max-tag-bytes belongs to check";
    if (!isCheck && limits.depthGiven) return "--max-depth belongs to check";
    if (!isBatch && limits.lineGiven) return "--max-line-bytes belongs to parse --batch";
    return nullptr;
}

std::string raiseHint(const char* option) { return std::string(option) + " raises the limit"; }

}  // namespace sdtool
