// The benchmark program: every row on the three corpora, then one table of
// ns per conversion and ratios (ours / fastest peer of the corpus), with the
// targets judged on the repeating and the large corpus, the floors of each
// row beside it, and a summary line of the targets met at the processor
// level in force.
// Google Benchmark's flags work as usual (--benchmark_filter,
// --benchmark_repetitions ...); with repetitions the table uses the medians.
// --table_csv=FILE also writes the table's numbers to FILE (scripts/bench.sh
// draws its chart from them); --list_levels prints the processor levels this
// machine runs, highest first, and exits.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corpus.h"
#include "harness.h"
#include "host/processor_level.h"

namespace bench {

namespace {

// Names in the order they were registered: the table keeps that order.
std::vector<std::string>& registered() {
    // Built on the first call and kept to the end of the run, so the add functions can fill it and
    // rows() can read it later. A name is stored as "<row>/<contender>" because that whole string
    // is also the key of the measures.
    static std::vector<std::string> names;
    return names;
}

// The contenders that read or write the corpus's 8-bit copy.
std::set<std::string>& narrowContenders() {
    static std::set<std::string> names;
    return names;
}

// "<row>/<contender>"; "<row>/ours N" is a row of its own ("<row> N") whose
// peers are the baselines "ours 65" and "ours 0".
std::pair<std::string, std::string> rowOf(const std::string& name) {
    // Cuts at the first slash, so a row name can't hold one while a contender may. Both add
    // functions put a slash in.
    const std::size_t slash = name.find('/');
    std::string row = name.substr(0, slash);
    std::string contender = name.substr(slash + 1);
    // For example "namespace lookup/ours 4095" becomes row "namespace lookup 4095" with contender
    // "ours", while "namespace lookup/ours 65" stays in row "namespace lookup" as "ours 65" and
    // lands among its peers. A plain "ours" lacks the space and passes through unchanged.
    if (contender.rfind("ours ", 0) == 0 && contender != "ours 65" && contender != "ours 0") {
        row += " " + contender.substr(5);
        contender = "ours";
    }
    return {row, contender};
}

bool isFloor(const std::string& contender) { return contender.rfind("floor: ", 0) == 0; }

// {fmt} with its format compiled into the call (FMT_COMPILE) is shown beside
// each row and judged in a summary of its own: the targets were set against
// the peers in the form most code calls them, {fmt} with a format string.
constexpr const char* kCompiledSuffix = " FMT_COMPILE";
bool isCompiledFormat(const std::string& contender) {
    const std::string suffix = kCompiledSuffix;
    return contender.size() > suffix.size() &&
           contender.compare(contender.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void add(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&)) {
    registered().push_back(row + "/" + contender);
    benchmark::RegisterBenchmark((row + "/" + contender).c_str(), fn)
        ->Unit(benchmark::kNanosecond)
        ->ArgName("corpus")
        ->Arg(corpus::kSmall)
        ->Arg(corpus::kRepeating)
        ->Arg(corpus::kLarge);
}

void addNarrow(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&)) {
    narrowContenders().insert(row + "/" + contender);
    add(row, contender, fn);
}

// Without an Arg the run has an empty argument text, which isLarge files under the large measures;
// the small column then shows "-".
void addWithoutCorpus(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&)) {
    registered().push_back(row + "/" + contender);
    benchmark::RegisterBenchmark((row + "/" + contender).c_str(), fn)->Unit(benchmark::kNanosecond);
}

namespace {

// A target: ours / fastest peer of the row (or / `peer`, when set) at most
// `ratio` on the repeating and the large corpus, at the machine's best
// processor level. At the sse2 level every row of this table must be at
// most 1.0 of its fastest peer (`atSse2`).
//
// `shortBecause` says what bounds the row where it stays short of its
// target, and what was measured; it is printed below the table when the
// target is not met.
struct Target {
    const char* row;
    double ratio;
    const char* peer = nullptr;
    bool atSse2 = true;
    const char* shortBecause = nullptr;
};

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"int32 parse", 0.8},
        {"double parse", 0.9, nullptr, true,
         "the texts the short-decimal readings decline, 35% of the large corpus (24.8% with an exponent, 10.2% "
         "longer than 15 units): they pay the attempt, a mispredicted branch and then the plain parser; four "
         "digits a step in the plain parser's loops measured within noise"},
        {"double text", 0.7},
        {"dateTime parse", 0.2, nullptr, true,
         "the branch on whether a text ends in the aligned 64-byte block of its first unit: texts lie back to "
         "back, so their alignment is random; always loading the next block (which the block rule forbids) "
         "measured 0.7 ns less on the repeating corpus, and every legal way to drop the branch makes the next "
         "load wait on the first block's compare and measured slower; finding the end alone (floor: extent) "
         "is 3.6-4.0 of the row's 7.7-8.5 ns there"},
        {"duration parse", 0.3, nullptr, true,
         "the block branch and the call: short texts of one or two fields or with a fraction are read by their "
         "form (vector compares on the low bytes, one multiply-hashed compare with a table of forms) on a path "
         "that keeps no frame, about 6.0 ns on the repeating corpus; the block load, the terminator compare and "
         "the call alone take 3.5; 15% of short texts go on into the next 64-byte block, which may not be read "
         "before the compare says so, on a mispredicted branch (always loading it within the page measured "
         "0.1-0.2 ns less); finding the end alone (floor: extent) is 2.8-3.1 there"},
        {"dateTime text", 0.15},
        {"duration text", 0.3, nullptr, true,
         "the texts outside the short way: the AVX-512 writing takes one integer field below 100 without seconds "
         "from two small tables (every text sent that way, right or wrong, 5.1 ns on the repeating corpus) and "
         "lays out every other text in one register squeezed by one compress (about 10 ns, 4.8 of it the digits "
         "and 1.7 the seconds' rounding); the repeating corpus's 14% of other texts (PT0S, PT10S, PT0.5S, PT1H30M) "
         "cost that writing plus a misprediction; the writing that only reads the record and returns takes 2.8"},
        {"namespace lookup 4095", 1.5, "ours 65", false},
    };
    return all;
}

struct Measure {
    double ns = 0;      // per conversion
    std::string error;  // a peer that disagreed, or failed to set up
    std::string label;  // what the peer says of its run ("accepts 70%")
};

// The corpora in the table's order, with their names; a row without a
// corpus counts as large.
constexpr corpus::Size kCorpora[] = {corpus::kSmall, corpus::kRepeating, corpus::kLarge};
const char* corpusName(corpus::Size size) {
    return size == corpus::kSmall ? "small" : size == corpus::kRepeating ? "repeating" : "large";
}
bool judged(corpus::Size size) { return size != corpus::kSmall; }

// A run's corpus from its argument text ("corpus:0", "corpus:2").
corpus::Size corpusOf(const std::string& args) {
    if (args.empty()) return corpus::kLarge;
    return static_cast<corpus::Size>(args.back() - '0');
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the table is often kept in a file.
    TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            if (!aggregate && repetitions_ > 1 && !run.error_occurred) continue;
            Measure& measure = measures_[corpusOf(run.run_name.args)][name];
            if (run.error_occurred) {
                measure.error = run.error_message;
                continue;
            }
            measure.label = run.report_label;
            const auto texts = run.counters.find("texts");
            const double count = texts == run.counters.end() ? 1.0 : texts->second.value;
            measure.ns = run.GetAdjustedCPUTime() / count;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        printTable();
    }

    void setRepetitions(int repetitions) { repetitions_ = repetitions; }
    void setCsvPath(std::string path) { csvPath_ = std::move(path); }

private:
    using Measures = std::map<std::string, Measure>;

    // One contender of a row: its measure on each corpus (null where it did
    // not run), by the index of kCorpora.
    struct Contender {
        std::string name;
        std::string shown;
        const Measure* on[3] = {nullptr, nullptr, nullptr};
    };

    struct Row {
        std::string name;
        Contender ours;
        std::vector<Contender> peers;
        std::vector<Contender> floors;
    };

    static const Measure* find(const Measures& measures, const std::string& name) {
        const auto found = measures.find(name);
        return found == measures.end() ? nullptr : &found->second;
    }

    Contender contender(const std::string& name, const std::string& shown) const {
        Contender result{name, narrowContenders().count(name) ? shown + "*" : shown, {}};
        for (std::size_t c = 0; c < 3; ++c) {
            const auto found = measures_.find(kCorpora[c]);
            if (found != measures_.end()) result.on[c] = find(found->second, name);
        }
        return result;
    }

    std::vector<Row> rows() const {
        std::vector<Row> result;
        std::map<std::string, std::size_t> byName;
        for (const std::string& name : registered()) {
            const auto [row, contenderName] = rowOf(name);
            if (!byName.count(row)) {
                byName[row] = result.size();
                result.push_back({row, {}, {}, {}});
            }
            Row& entry = result[byName[row]];
            if (contenderName == "ours") {
                entry.ours = contender(name, "ours");
            } else if (isFloor(contenderName)) {
                entry.floors.push_back(contender(name, contenderName));
            } else {
                entry.peers.push_back(contender(name, contenderName));
            }
        }
        // Baselines of the sized rows are peers of every size.
        for (Row& row : result) {
            if (row.ours.on[2] != nullptr && row.peers.empty()) {
                const std::string base = row.name.substr(0, row.name.rfind(' '));
                for (const char* baseline : {"ours 65", "ours 0"}) {
                    const Contender peer = contender(base + "/" + baseline, baseline);
                    if (peer.on[2] != nullptr) row.peers.push_back(peer);
                }
            }
        }
        return result;
    }

    static bool usable(const Measure* measure) {
        return measure != nullptr && measure->error.empty() && measure->ns > 0;
    }

    // "12.3" or "-" for a contender that did not run or failed.
    static std::string nsText(const Measure* measure) {
        if (!usable(measure)) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", measure->ns);
        return text;
    }

    static std::string ratioText(const Measure* ours, const Measure* peer) {
        if (!usable(ours) || !usable(peer)) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", ours->ns / peer->ns);
        return text;
    }

    static const Target* targetOf(const std::string& row) {
        for (const Target& target : targets()) {
            if (row == target.row) return &target;
        }
        return nullptr;
    }

    // The peer a row's ratio on corpus c is taken against: the target's
    // named peer, else the fastest that ran and agreed (the compiled-format
    // {fmt} among them only when `withCompiled`).
    static const Contender* fastestOf(const Row& row, std::size_t c, bool withCompiled = false) {
        const Target* target = targetOf(row.name);
        const Contender* fastest = nullptr;
        for (const Contender& peer : row.peers) {
            if (!usable(peer.on[c])) continue;
            if (!withCompiled && isCompiledFormat(peer.name)) continue;
            if (target != nullptr && target->peer != nullptr) {
                if (peer.name.substr(peer.name.find('/') + 1) == target->peer) return &peer;
                continue;
            }
            if (fastest == nullptr || peer.on[c]->ns < fastest->on[c]->ns) fastest = &peer;
        }
        return fastest;
    }

    // The bound that applies at the level in force: the target's ratio at
    // the machine's best level, 1.0 at sse2 (for the rows judged there), none
    // otherwise.
    double boundOf(const Target& target) const {
        if (bestLevel_) return target.ratio;
        if (atSse2_ && target.atSse2) return 1.0;
        if (!target.atSse2) return target.ratio;
        return 0;
    }

    // One line a row: the row, ours and its fastest peer on the large
    // corpus (the first six columns, which the chart reads), then the same
    // on the repeating corpus; "" where it did not run.
    void writeCsv(const std::vector<Row>& all) const {
        if (csvPath_.empty()) return;
        std::FILE* csv = std::fopen(csvPath_.c_str(), "w");
        if (csv == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", csvPath_.c_str());
            return;
        }
        const auto ns = [](const Measure* measure) { return usable(measure) ? nsText(measure) : std::string(); };
        std::fprintf(csv,
                     "row,ours small,ours large,fastest peer,peer small,peer large,ours repeating,fastest peer "
                     "repeating,peer repeating\n");
        for (const Row& row : all) {
            if (row.ours.on[0] == nullptr && row.ours.on[2] == nullptr) continue;
            const Contender* large = fastestOf(row, 2);
            const Contender* repeating = fastestOf(row, 1);
            std::fprintf(csv, "%s,%s,%s,%s,%s,%s,%s,%s,%s\n", row.name.c_str(), ns(row.ours.on[0]).c_str(),
                         ns(row.ours.on[2]).c_str(), large != nullptr ? large->shown.c_str() : "",
                         large != nullptr ? ns(large->on[0]).c_str() : "",
                         large != nullptr ? ns(large->on[2]).c_str() : "", ns(row.ours.on[1]).c_str(),
                         repeating != nullptr ? repeating->shown.c_str() : "",
                         repeating != nullptr ? ns(repeating->on[1]).c_str() : "");
        }
        std::fclose(csv);
    }

    void printTable() {
        const tavhost::ProcessorLevel level = tavhost::processorLevel();
        const tavhost::ProcessorLevel detected = tavhost::detectedProcessorLevel();
        bestLevel_ = level == detected;
        atSse2_ = level == tavhost::ProcessorLevel::sse2;
        const char* levelName = tavhost::processorLevelName(level);
        std::printf(
            "\nns per conversion (the median of the repetitions) on three corpora: small (4,096 texts a type, "
            "repeated), repeating (65,536 short common texts, drawn with repetition) and large (1,000,000 "
            "distinct texts, shuffled); ratio = ours / the corpus's fastest peer; targets are judged on the "
            "repeating and the large corpus. * reads or writes the corpus's 8-bit copy (tavsd reads and "
            "writes UTF-16). Floors are not peers: \"floor: extent\" only finds each text's end as the "
            "converters do, \"floor: copy\" only stores tavsd's finished text, \"floor: fixed layout\" "
            "reads (or writes) the row's commonest form with no checks (bench/floors.cpp); beside each, "
            "ours / floor.\n");
        std::printf("processor level: %s (this machine's best: %s); targets: %s\n", levelName,
                    tavhost::processorLevelName(detected),
                    bestLevel_ ? "the ratios below"
                    : atSse2_  ? "no row behind its fastest peer (<= 1.00)"
                               : "none at this level");
        std::printf("%-24s %-10s %8s  %-22s %8s %6s  %-12s %-20s %-24s %s\n", "row", "corpus", "ours", "fastest peer",
                    "peer", "ratio", "target", "floor: extent|copy", "floor: fixed layout",
                    "other peers (ns, ours / peer)");
        const std::vector<Row> all = rows();
        int met = 0;
        int judgedCount = 0;
        std::string missed;
        int metWithCompiled = 0;
        std::string missedWithCompiled;
        std::vector<const Target*> shortRows;
        for (const Row& row : all) {
            if (row.ours.on[0] == nullptr && row.ours.on[1] == nullptr && row.ours.on[2] == nullptr) continue;
            const Target* target = targetOf(row.name);
            bool rowShort = false;
            for (std::size_t c = 0; c < 3; ++c) {
                const Measure* ours = row.ours.on[c];
                if (ours == nullptr) continue;
                const Contender* fastest = fastestOf(row, c);
                const Measure* peer = fastest != nullptr ? fastest->on[c] : nullptr;
                std::string targetText;
                const double bound = target != nullptr ? boundOf(*target) : 0;
                if (bound > 0 && judged(kCorpora[c])) {
                    char text[32];
                    if (usable(ours) && usable(peer)) {
                        const double ratio = ours->ns / peer->ns;
                        const bool ok = ratio <= bound;
                        const Contender* strongest = fastestOf(row, c, true);
                        const double strongestRatio = ours->ns / strongest->on[c]->ns;
                        if (strongestRatio <= bound) {
                            ++metWithCompiled;
                        } else {
                            char note[160];
                            std::snprintf(note, sizeof note, "%s%s %s %.3f > %.2f",
                                          missedWithCompiled.empty() ? "" : "; ", row.name.c_str(),
                                          corpusName(kCorpora[c]), strongestRatio, bound);
                            missedWithCompiled += note;
                        }
                        std::snprintf(text, sizeof text, "<=%.2f %s", bound, ok ? "met" : "NOT MET");
                        ++judgedCount;
                        if (ok) {
                            ++met;
                        } else {
                            rowShort = true;
                            char note[160];
                            std::snprintf(note, sizeof note, "%s%s %s %.3f > %.2f", missed.empty() ? "" : "; ",
                                          row.name.c_str(), corpusName(kCorpora[c]), ratio, bound);
                            missed += note;
                        }
                    } else {
                        std::snprintf(text, sizeof text, "<=%.2f -", bound);
                        ++judgedCount;
                        rowShort = true;
                        missed +=
                            (missed.empty() ? "" : "; ") + row.name + " " + corpusName(kCorpora[c]) + " not measured";
                    }
                    targetText = text;
                }
                std::string floors[2];
                for (const Contender& floor : row.floors) {
                    const int slot = floor.name.find("fixed layout") != std::string::npos ? 1 : 0;
                    if (!usable(floor.on[c])) continue;
                    floors[slot] = nsText(floor.on[c]) + " (" + ratioText(ours, floor.on[c]) + ")";
                }
                std::string notes;
                for (const Contender& other : row.peers) {
                    char text[240];
                    const Measure* measure = other.on[c];
                    if (measure != nullptr && !measure->error.empty()) {
                        std::snprintf(text, sizeof text, "%s: ERROR %s; ", other.shown.c_str(), measure->error.c_str());
                    } else if (&other != fastest && usable(measure)) {
                        std::snprintf(text, sizeof text, "%s %.1f (%s%s%s); ", other.shown.c_str(), measure->ns,
                                      ratioText(ours, measure).c_str(), measure->label.empty() ? "" : ", ",
                                      measure->label.c_str());
                    } else if (&other == fastest && !measure->label.empty()) {
                        std::snprintf(text, sizeof text, "%s: %s; ", other.shown.c_str(), measure->label.c_str());
                    } else {
                        continue;
                    }
                    notes += text;
                }
                if (ours != nullptr && !ours->error.empty()) notes = "ours: ERROR " + ours->error;
                std::printf("%-24s %-10s %8s  %-22s %8s %6s  %-12s %-20s %-24s %s\n",
                            c == 0 || row.ours.on[0] == nullptr ? row.name.c_str() : "", corpusName(kCorpora[c]),
                            nsText(ours).c_str(), fastest != nullptr ? fastest->shown.c_str() : "-",
                            nsText(peer).c_str(), ratioText(ours, peer).c_str(), targetText.c_str(), floors[0].c_str(),
                            floors[1].c_str(), notes.c_str());
            }
            if (rowShort && target != nullptr && target->shortBecause != nullptr) shortRows.push_back(target);
        }
        for (const Target* target : shortRows) std::printf("\nwhat bounds %s: %s\n", target->row, target->shortBecause);
        printLinearity();
        if (judgedCount == 0) {
            std::printf("\nsummary: level %s: no targets at this level\n", levelName);
        } else {
            std::printf("\nsummary: level %s: %d of %d targets met%s%s\n", levelName, met, judgedCount,
                        missed.empty() ? "" : "; not met: ", missed.c_str());
            std::printf("with {fmt}%s as a peer: level %s: %d of %d met%s%s\n", kCompiledSuffix, levelName,
                        metWithCompiled, judgedCount,
                        missedWithCompiled.empty() ? "" : "; not met: ", missedWithCompiled.c_str());
        }
        writeCsv(all);
    }

    // Context creation: the cost per registered schema from 100 to 4000
    // should stay the same.
    void printLinearity() const {
        const auto at = [this](const char* name) -> double {
            const auto large = measures_.find(corpus::kLarge);
            if (large == measures_.end()) return -1;
            const Measure* measure = find(large->second, name);
            return usable(measure) ? measure->ns : -1;
        };
        const double base = at("context create/ours 0");
        const double hundred = at("context create/ours 100");
        const double many = at("context create/ours 4000");
        if (base < 0 || hundred < 0 || many < 0) return;
        const double slopeHundred = (hundred - base) / 100;
        const double slopeMany = (many - base) / 4000;
        std::printf(
            "\ncontext create: %.2f ns per registered schema up to 100, %.2f up to 4000: %s\n", slopeHundred, slopeMany,
            slopeMany <= 1.5 * std::max(slopeHundred, 0.05) ? "linear (met)" : "grows faster than linear (NOT MET)");
    }

    int repetitions_ = 1;
    bool bestLevel_ = true;
    bool atSse2_ = false;
    std::string csvPath_;
    std::map<corpus::Size, Measures> measures_;
};

// Takes --table_csv=FILE out of the arguments (Google Benchmark refuses
// flags it does not know) and returns FILE, or "".
std::string takeCsvPath(int& argc, char** argv) {
    const std::string flag = "--table_csv=";
    std::string path;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(flag, 0) == 0) {
            path = argument.substr(flag.size());
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return path;
}

int repetitionsOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::string flag = "--benchmark_repetitions=";
        if (argument.rfind(flag, 0) == 0) return std::max(1, std::atoi(argument.c_str() + flag.size()));
    }
    return 1;
}

// "avx512 sse2 plain": the levels this machine runs, highest first.
bool listLevels(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--list_levels") continue;
        for (int level = static_cast<int>(tavhost::detectedProcessorLevel()); level >= 0; --level) {
            std::printf("%s%s", tavhost::processorLevelName(static_cast<tavhost::ProcessorLevel>(level)),
                        level > 0 ? " " : "\n");
        }
        return true;
    }
    return false;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    if (bench::listLevels(argc, argv)) return 0;
    bench::registerScalarBenchmarks();
    bench::registerRealBenchmarks();
    bench::registerTemporalBenchmarks();
    bench::registerContextBenchmarks();
    bench::registerFloorBenchmarks();
    const std::string csvPath = bench::takeCsvPath(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::TableReporter reporter;
    reporter.setRepetitions(bench::repetitionsOf(argc, argv));
    reporter.setCsvPath(csvPath);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
