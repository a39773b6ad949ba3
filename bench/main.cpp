// The benchmark program: every row on both corpora, then one table of ns per
// conversion and ratios (ours / fastest peer) for each corpus, with the
// target each row must meet on the large one.
// Google Benchmark's flags work as usual (--benchmark_filter,
// --benchmark_repetitions ...); with repetitions the table uses the medians.
// --table_csv=FILE also writes the table's numbers to FILE (scripts/bench.sh
// draws its chart from them).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "corpus.h"
#include "harness.h"

namespace bench {

namespace {

// Names in the order they were registered: the table keeps that order.
std::vector<std::string>& registered() {
    static std::vector<std::string> names;
    return names;
}

// "<row>/<contender>"; "<row>/ours N" is a row of its own ("<row> N") whose
// peers are the baselines "ours 65" and "ours 0".
std::pair<std::string, std::string> rowOf(const std::string& name) {
    const std::size_t slash = name.find('/');
    std::string row = name.substr(0, slash);
    std::string contender = name.substr(slash + 1);
    if (contender.rfind("ours ", 0) == 0 && contender != "ours 65" && contender != "ours 0") {
        row += " " + contender.substr(5);
        contender = "ours";
    }
    return {row, contender};
}

}  // namespace

void add(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&)) {
    registered().push_back(row + "/" + contender);
    benchmark::RegisterBenchmark((row + "/" + contender).c_str(), fn)
        ->Unit(benchmark::kNanosecond)
        ->ArgName("large")
        ->Arg(corpus::kSmall)
        ->Arg(corpus::kLarge);
}

void addWithoutCorpus(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&)) {
    registered().push_back(row + "/" + contender);
    benchmark::RegisterBenchmark((row + "/" + contender).c_str(), fn)->Unit(benchmark::kNanosecond);
}

namespace {

// A target: ours / `peer` at most `ratio`.
struct Bound {
    const char* peer;
    double ratio;
};

// `shortBecause` says what bounds the row where it stays short of a
// target, and the profile that shows it; it is printed beside a target not
// met. `boundBy`, when set, is a peer whose own time bounds ours: the table
// then prints that peer's ratio to the peer of the target missed.
struct Target {
    const char* row;
    std::vector<Bound> bounds;
    const char* shortBecause = nullptr;
    const char* boundBy = nullptr;
};

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"int32 parse", {{"from_chars", 1.0}}},
        {"double parse", {{"fast_float", 1.1}, {"strtod", 1.0 / 3}}},
        {"double text", {{"to_chars", 1.2}, {"snprintf %.17g", 1.0 / 5}}},
        {"float text", {{"to_chars", 1.2}, {"snprintf %.17g", 1.0 / 5}}},
        {"dateTime parse",
         {{"libxml2", 1.0 / 5}, {"xerces", 1.0 / 5}},
         "the extent scan's exit: the aligned block that holds the terminator changes with each text's length "
         "and alignment, one misprediction a text, and no read may go past that block; with AVX-512 (one "
         "masked load, one byte gather, two compares, about 100 instructions) the row takes about 15 ns, of "
         "which the harness 2.6 and the extent scan with its misprediction 7.7 (3.3 on the small corpus); the "
         "same reading with the extent from an unbounded read within the page (which the block rule forbids) "
         "took 11 ns, and an extent read without the branch needs a chain of dependent loads (40 / 48 ns "
         "measured); without AVX-512 the SSE2 path takes about 23 ns"},
        {"duration parse",
         {{"libxml2", 1.0 / 5}, {"xerces", 1.0 / 5}},
         "the extent and the chain behind it: the wide reading (AVX-512 and BMI2) does a fixed ~165 "
         "instructions a text with one branch that depends on it, the extent's, which must read the text's "
         "aligned blocks one after another (none past the terminator's); its misprediction costs 5-9 ns on "
         "the large corpus (the columns differ by 5.5-6.6; extent, loads and byte classes alone take 6.5 ns "
         "small, 15.5 large, and 6 / 6 with that branch taken out); the rest is one chain of ~100 cycles "
         "(loads, byte classes, the stops' compress, the digits' gather and conversion, the seconds' exact "
         "division) that the reorder window "
         "overlaps over under two texts, 17.6-18.1 ns small (the plain reading, predicted: 7); profile: the "
         "timed loop all in the wide reading, its top samples on the seconds' division (15%) and on the "
         "loads after the extent (6%), the rest spread over the chain"},
        {"dateTime text", {{"snprintf", 1.0 / 4}}},
        {"duration text",
         {{"snprintf", 1.0 / 4}},
         "mispredictions: the writer branches on each present field and each number's digit count, which "
         "mixed field sets make unpredictable (10-21 ns small, the same code predicted, against 54-93 ns "
         "large); a writer without those branches (every field written, the cursor moved by its length, the "
         "six numbers converted in one AVX-512 register, masked stores straight into the caller's buffer) "
         "measured 0.13-0.18 of snprintf on the large corpus but 47-56 ns on the small one: converting all "
         "six fields is 200-330 instructions a record where the plain writer does about 2.5 short fields, so "
         "it was not kept"},
        {"namespace lookup 4095", {{"ours 65", 1.5}}},
    };
    return all;
}

struct Measure {
    double ns = 0;         // per conversion
    std::string error;     // a peer that disagreed, or failed to set up
};

// A run's corpus from its argument text ("large:0", "large:1"); the rows
// without a corpus count as large, the column their targets are judged on.
bool isLarge(const std::string& args) { return args.empty() || args.back() == '1'; }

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
            Measure& measure = (isLarge(run.run_name.args) ? large_ : small_)[name];
            if (run.error_occurred) {
                measure.error = run.error_message;
                continue;
            }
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

    // One contender of a row, on both corpora (null where it did not run).
    struct Contender {
        std::string name;
        const Measure* small = nullptr;
        const Measure* large = nullptr;
    };

    struct Row {
        std::string name;
        Contender ours;
        std::vector<Contender> peers;
    };

    static const Measure* find(const Measures& measures, const std::string& name) {
        const auto found = measures.find(name);
        return found == measures.end() ? nullptr : &found->second;
    }

    Contender contender(const std::string& name, const std::string& shown) const {
        return {shown, find(small_, name), find(large_, name)};
    }

    std::vector<Row> rows() const {
        std::vector<Row> result;
        std::map<std::string, std::size_t> byName;
        for (const std::string& name : registered()) {
            const auto [row, contenderName] = rowOf(name);
            if (!byName.count(row)) {
                byName[row] = result.size();
                result.push_back({row, {}, {}});
            }
            Row& entry = result[byName[row]];
            if (contenderName == "ours") {
                entry.ours = contender(name, "ours");
            } else {
                entry.peers.push_back(contender(name, contenderName));
            }
        }
        // Baselines of the sized rows are peers of every size.
        for (Row& row : result) {
            if (row.ours.large != nullptr && row.peers.empty()) {
                const std::string base = row.name.substr(0, row.name.rfind(' '));
                for (const char* baseline : {"ours 65", "ours 0"}) {
                    const std::string name = base + "/" + baseline;
                    if (find(large_, name) != nullptr) row.peers.push_back(contender(name, baseline));
                }
            }
        }
        return result;
    }

    static bool usable(const Measure* measure) { return measure != nullptr && measure->error.empty() && measure->ns > 0; }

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

    static std::string targetNotes(const Row& row) {
        std::string notes;
        for (const Target& target : targets()) {
            if (row.name != target.row) continue;
            bool allMet = true;
            for (const Bound& bound : target.bounds) {
                for (const Contender& peer : row.peers) {
                    if (peer.name != bound.peer || !usable(peer.large) || !usable(row.ours.large)) continue;
                    const double ratio = row.ours.large->ns / peer.large->ns;
                    allMet &= ratio <= bound.ratio;
                    char text[96];
                    std::snprintf(text, sizeof text, "%s <= %.2f: %.2f %s; ", bound.peer, bound.ratio, ratio,
                                  ratio <= bound.ratio ? "met" : "NOT MET");
                    notes += text;
                }
            }
            if (allMet || target.shortBecause == nullptr) continue;
            notes += std::string("bound: ") + target.shortBecause + "; ";
            if (target.boundBy == nullptr) continue;
            for (const Contender& by : row.peers) {
                if (by.name != target.boundBy || !usable(by.large)) continue;
                for (const Bound& bound : target.bounds) {
                    for (const Contender& peer : row.peers) {
                        if (peer.name != bound.peer || !usable(peer.large) || row.ours.large->ns / peer.large->ns <= bound.ratio) continue;
                        char text[128];
                        std::snprintf(text, sizeof text, "%s alone: %.2f of %s; ", target.boundBy,
                                      by.large->ns / peer.large->ns, bound.peer);
                        notes += text;
                    }
                }
            }
        }
        return notes;
    }

    // One line a row: the row, ours and its fastest peer, ns per conversion
    // on both corpora ("" where it did not run).
    void writeCsv(const std::vector<std::pair<const Row*, const Contender*>>& lines) const {
        if (csvPath_.empty()) return;
        std::FILE* csv = std::fopen(csvPath_.c_str(), "w");
        if (csv == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", csvPath_.c_str());
            return;
        }
        const auto ns = [](const Measure* measure) { return usable(measure) ? nsText(measure) : std::string(); };
        std::fprintf(csv, "row,ours small,ours large,fastest peer,peer small,peer large\n");
        for (const auto& [row, fastest] : lines) {
            std::fprintf(csv, "%s,%s,%s,%s,%s,%s\n", row->name.c_str(), ns(row->ours.small).c_str(),
                         ns(row->ours.large).c_str(), fastest != nullptr ? fastest->name.c_str() : "",
                         fastest != nullptr ? ns(fastest->small).c_str() : "",
                         fastest != nullptr ? ns(fastest->large).c_str() : "");
        }
        std::fclose(csv);
    }

    void printTable() const {
        std::printf("\nns per conversion on the small corpus (4,096 texts, repeated) and the large one (1,000,000 "
                    "distinct texts, shuffled); ratio = ours / peer; targets are judged on the large corpus.\n");
        // The converters' readings follow the processor level, which the
        // user may cap (scripts/bench.sh, TAVSD_BENCH_LEVELS).
        const char* cap = std::getenv("TAVSD_MAX_LEVEL");
        std::printf("processor level cap (TAVSD_MAX_LEVEL): %s\n", cap != nullptr && *cap != '\0' ? cap : "none");
        std::printf("%-24s %8s %8s  %-18s %8s %8s %7s %7s  %s\n", "row", "small", "large", "fastest peer", "small",
                    "large", "ratio S", "ratio L", "targets (ours/peer, large) and other peers (large ns, ratio)");
        const std::vector<Row> all = rows();
        std::vector<std::pair<const Row*, const Contender*>> csvLines;
        for (const Row& row : all) {
            if (row.ours.large == nullptr && row.ours.small == nullptr) continue;
            const Contender* fastest = nullptr;
            for (const Contender& peer : row.peers) {
                if (!usable(peer.large)) continue;
                if (fastest == nullptr || peer.large->ns < fastest->large->ns) fastest = &peer;
            }
            csvLines.emplace_back(&row, fastest);
            std::string notes = targetNotes(row);
            for (const Contender& peer : row.peers) {
                char text[200];
                const Measure* failed = peer.large != nullptr && !peer.large->error.empty() ? peer.large
                                        : peer.small != nullptr && !peer.small->error.empty() ? peer.small
                                                                                               : nullptr;
                if (failed != nullptr) {
                    std::snprintf(text, sizeof text, "%s: ERROR %s; ", peer.name.c_str(), failed->error.c_str());
                } else if (&peer != fastest && usable(peer.large)) {
                    std::snprintf(text, sizeof text, "%s %.1f (%s); ", peer.name.c_str(), peer.large->ns,
                                  ratioText(row.ours.large, peer.large).c_str());
                } else {
                    continue;
                }
                notes += text;
            }
            for (const Measure* ours : {row.ours.small, row.ours.large}) {
                if (ours != nullptr && !ours->error.empty()) notes = "ours: ERROR " + ours->error;
            }
            const Measure* peerSmall = fastest != nullptr ? fastest->small : nullptr;
            const Measure* peerLarge = fastest != nullptr ? fastest->large : nullptr;
            std::printf("%-24s %8s %8s  %-18s %8s %8s %7s %7s  %s\n", row.name.c_str(), nsText(row.ours.small).c_str(),
                        nsText(row.ours.large).c_str(), fastest != nullptr ? fastest->name.c_str() : "-",
                        nsText(peerSmall).c_str(), nsText(peerLarge).c_str(),
                        ratioText(row.ours.small, peerSmall).c_str(), ratioText(row.ours.large, peerLarge).c_str(),
                        notes.c_str());
        }
        printLinearity();
        writeCsv(csvLines);
    }

    // Context creation: the cost per registered schema from 100 to 4000
    // should stay the same.
    void printLinearity() const {
        const auto at = [this](const char* name) -> double {
            const Measure* measure = find(large_, name);
            return usable(measure) ? measure->ns : -1;
        };
        const double base = at("context create/ours 0");
        const double hundred = at("context create/ours 100");
        const double many = at("context create/ours 4000");
        if (base < 0 || hundred < 0 || many < 0) return;
        const double slopeHundred = (hundred - base) / 100;
        const double slopeMany = (many - base) / 4000;
        std::printf("\ncontext create: %.2f ns per registered schema up to 100, %.2f up to 4000: %s\n", slopeHundred,
                    slopeMany,
                    slopeMany <= 1.5 * std::max(slopeHundred, 0.05) ? "linear (met)" : "grows faster than linear (NOT MET)");
    }

    int repetitions_ = 1;
    std::string csvPath_;
    Measures small_;
    Measures large_;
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

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    bench::registerScalarBenchmarks();
    bench::registerRealBenchmarks();
    bench::registerTemporalBenchmarks();
    bench::registerContextBenchmarks();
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
