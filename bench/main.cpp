// The benchmark program: every row, then one table of ns per conversion and
// ratios (ours / fastest peer), with the target each row must meet.
// Google Benchmark's flags work as usual (--benchmark_filter,
// --benchmark_repetitions ...); with repetitions the table uses the medians.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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
    benchmark::RegisterBenchmark((row + "/" + contender).c_str(), fn)->Unit(benchmark::kNanosecond);
}

namespace {

// A target: ours / `peer` at most `ratio`.
struct Bound {
    const char* peer;
    double ratio;
};

struct Target {
    const char* row;
    std::vector<Bound> bounds;
};

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"int32 parse", {{"from_chars", 1.0}}},
        {"double parse", {{"fast_float", 1.1}, {"strtod", 1.0 / 3}}},
        {"double text", {{"to_chars", 1.2}, {"snprintf %.17g", 1.0 / 5}}},
        {"dateTime parse", {{"libxml2", 1.0 / 5}, {"xerces", 1.0 / 5}}},
        {"duration parse", {{"libxml2", 1.0 / 5}, {"xerces", 1.0 / 5}}},
        {"dateTime text", {{"snprintf", 1.0 / 4}}},
        {"duration text", {{"snprintf", 1.0 / 4}}},
        {"namespace lookup 4095", {{"ours 65", 1.5}}},
    };
    return all;
}

struct Measure {
    double ns = 0;         // per conversion
    std::string error;     // a peer that disagreed, or failed to set up
};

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
            Measure& measure = measures_[name];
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

private:
    struct Row {
        std::string name;
        const Measure* ours = nullptr;
        std::vector<std::pair<std::string, const Measure*>> peers;
    };

    std::vector<Row> rows() const {
        std::vector<Row> result;
        std::map<std::string, std::size_t> byName;
        for (const auto& [name, measure] : measures_) {
            const auto [row, contender] = rowOf(name);
            if (!byName.count(row)) {
                byName[row] = result.size();
                result.push_back({row, nullptr, {}});
            }
            Row& entry = result[byName[row]];
            if (contender == "ours") {
                entry.ours = &measure;
            } else {
                entry.peers.emplace_back(contender, &measure);
            }
        }
        // Baselines of the sized rows are peers of every size.
        for (Row& row : result) {
            if (row.ours != nullptr && row.peers.empty()) {
                const std::string base = row.name.substr(0, row.name.rfind(' '));
                for (const char* baseline : {"ours 65", "ours 0"}) {
                    const auto found = measures_.find(base + "/" + baseline);
                    if (found != measures_.end()) row.peers.emplace_back(baseline, &found->second);
                }
            }
        }
        std::sort(result.begin(), result.end(), [](const Row& a, const Row& b) { return rank(a) < rank(b); });
        return result;
    }

    static std::size_t rank(const Row& row) {
        const auto& names = registered();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (rowOf(names[i]).first == row.name) return i;
        }
        return names.size();
    }

    void printTable() const {
        std::printf("\n%-24s %9s  %-20s %9s %8s  %s\n", "row", "ours ns", "fastest peer", "peer ns", "ratio",
                    "targets (ours/peer) and other peers");
        for (const Row& row : rows()) {
            if (row.ours == nullptr) continue;
            const std::pair<std::string, const Measure*>* fastest = nullptr;
            for (const auto& peer : row.peers) {
                if (!peer.second->error.empty() || peer.second->ns <= 0) continue;
                if (fastest == nullptr || peer.second->ns < fastest->second->ns) fastest = &peer;
            }
            std::string notes;
            for (const Target& target : targets()) {
                if (row.name != target.row) continue;
                for (const Bound& bound : target.bounds) {
                    for (const auto& peer : row.peers) {
                        if (peer.first != bound.peer || peer.second->ns <= 0) continue;
                        const double ratio = row.ours->ns / peer.second->ns;
                        char text[96];
                        std::snprintf(text, sizeof text, "%s <= %.2f: %.2f %s; ", bound.peer, bound.ratio, ratio,
                                      ratio <= bound.ratio ? "met" : "NOT MET");
                        notes += text;
                    }
                }
            }
            for (const auto& peer : row.peers) {
                char text[160];
                if (!peer.second->error.empty()) {
                    std::snprintf(text, sizeof text, "%s: ERROR %s; ", peer.first.c_str(), peer.second->error.c_str());
                } else if (&peer != fastest) {
                    std::snprintf(text, sizeof text, "%s %.1f (%.2f); ", peer.first.c_str(), peer.second->ns,
                                  row.ours->ns / peer.second->ns);
                } else {
                    continue;
                }
                notes += text;
            }
            if (!row.ours->error.empty()) notes = "ours: ERROR " + row.ours->error;
            if (fastest != nullptr) {
                std::printf("%-24s %9.1f  %-20s %9.1f %8.2f  %s\n", row.name.c_str(), row.ours->ns,
                            fastest->first.c_str(), fastest->second->ns, row.ours->ns / fastest->second->ns,
                            notes.c_str());
            } else {
                std::printf("%-24s %9.1f  %-20s %9s %8s  %s\n", row.name.c_str(), row.ours->ns, "-", "-", "-",
                            notes.c_str());
            }
        }
        printLinearity();
    }

    // Context creation: the cost per registered schema from 100 to 4000
    // should stay the same.
    void printLinearity() const {
        const auto at = [this](const char* name) -> double {
            const auto found = measures_.find(name);
            return found == measures_.end() || !found->second.error.empty() ? -1 : found->second.ns;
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
    std::map<std::string, Measure> measures_;
};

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::TableReporter reporter;
    reporter.setRepetitions(bench::repetitionsOf(argc, argv));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
