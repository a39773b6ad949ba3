/*
 * Finds the likely intent behind a mistyped command or option and words it as a question. One
 * table of commands and their options feeds both lookups, and nearestWord picks the winner by edit
 * distance, then by unique prefix. It would rather suggest nothing than choose between equally
 * good words. commandWord scans the raw arguments for the command, whose name nearestOption needs
 * to narrow its choice.
 */
#include "suggestions.h"

#include <algorithm>
#include <vector>

namespace sdtool {

namespace {

// Optimal string alignment distance, in two rolling rows and one behind.
size_t editDistance(std::string_view a, std::string_view b) {
    // Rows for i-2, i-1 and i letters of `a`; the oldest is needed only for swaps.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap of neighbours costs one edit: "chekc" to "check" takes the 0 for "che" and
            // adds 1, where two substitutions would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // The two swaps move each row back by one and leave the oldest in `current`, to be
        // overwritten.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The options of each command, beside the global ones. A new option is one
// word in its command's row.
struct CommandOptions {
    std::string_view command;
    std::string_view options;  // separated by spaces
};

constexpr std::string_view kGlobalOptions[] = {"--json", "--help", "--version"};

const CommandOptions kCommandOptions[] = {
    {"providers", ""},
    {"namespaces", ""},
    {"id", "--schema"},
    {"name", "--schema"},
    {"parse", "--batch --capacity --max-line-bytes --schema"},
    {"format", "--capacity --schema"},
    {"check", "--values --strict --schema --source --no-source --max-tag-bytes --max-depth"},
    {"schemas", "--schema"},
    {"help", ""},
};

void addWords(std::string_view words, std::vector<std::string_view>& known) {
    while (!words.empty()) {
        size_t space = words.find(' ');
        std::string_view word = words.substr(0, space);
        // Several rows share --schema. Listed twice, it would look like two matches to the prefix
        // search in nearestWord, and "--sch" would get no suggestion.
        if (std::find(known.begin(), known.end(), word) == known.end()) known.push_back(word);
        if (space == std::string_view::npos) break;
        words.remove_prefix(space + 1);
    }
}

}  // namespace

std::string nearestWord(std::string_view typed, const std::vector<std::string_view>& known) {
    std::string_view best;
    // The limit is exclusive: four letters give 2, so one edit passes and two do not.
    size_t bestDistance = typed.size() / 3 + 1;  // "chek" and "--value" are one edit away
    bool tie = false;
    for (std::string_view word : known) {
        size_t distance = editDistance(typed, word);
        if (distance < bestDistance) {
            best = word;
            bestDistance = distance;
            // A strictly nearer word settles an earlier tie.
            tie = false;
        } else if (distance == bestDistance && !best.empty() && word != best) {
            tie = true;
        }
    }
    if (!best.empty() && !tie) return std::string(best);
    // An abbreviation that names one word.
    std::string_view only;
    // Also reached after a tie. "prov" is too far from "providers" by distance but is the start of
    // that word alone; a second match gives up.
    for (std::string_view word : known) {
        if (typed.size() >= 3 && word.substr(0, typed.size()) == typed) {
            if (!only.empty()) return {};
            only = word;
        }
    }
    return std::string(only);
}

std::string nearestOption(std::string_view typed, std::string_view command) {
    typed = typed.substr(0, typed.find('='));  // --max-depht=3 is --max-depht
    std::vector<std::string_view> known(std::begin(kGlobalOptions), std::end(kGlobalOptions));
    bool found = false;
    for (const CommandOptions& entry : kCommandOptions) {
        if (entry.command == command) {
            addWords(entry.options, known);
            found = true;
        }
    }
    // A known command with an empty row keeps to the global options; only an unknown or empty
    // command brings in every row.
    if (!found) {
        for (const CommandOptions& entry : kCommandOptions) addWords(entry.options, known);
    }
    return nearestWord(typed, known);
}

std::string nearestCommand(std::string_view typed) {
    std::vector<std::string_view> known;
    for (const CommandOptions& entry : kCommandOptions) known.push_back(entry.command);
    return nearestWord(typed, known);
}

std::string didYouMean(const std::string& suggestion) {
    return suggestion.empty() ? std::string() : "; did you mean " + suggestion + "?";
}

std::string_view commandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // After "--" the next word is the command even if it starts with a dash.
        if (arg == "--") return i + 1 < argc ? argv[i + 1] : "";
        // Options whose value is the next word must be listed here, or the value would be taken
        // for the command: in "--schema a.xsd check" this skips "a.xsd". The form "--schema=a.xsd"
        // is one word and is passed over below.
        if (arg == "--capacity" || arg == "--max-tag-bytes" || arg == "--max-depth" || arg == "--max-line-bytes" ||
            arg == "--schema") {
            ++i;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && (arg[1] == '-' || arg == "-h")) continue;
        return arg;
    }
    return {};
}

}  // namespace sdtool
