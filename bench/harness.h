// What every benchmark of this folder shares: a benchmark is named
// "<row>/<contender>" ("int32 parse/ours", "int32 parse/strtol"), runs one
// pass over a corpus per iteration and reports the corpus size in the
// "texts" counter, so that the report can give nanoseconds per conversion.
// Its argument picks the corpus (corpus::kSmall, kRepeating or kLarge), and
// each row runs on all three.
// A peer's benchmark first checks that it reads (or writes) the same values
// as tavsd on the corpus; on a mismatch it is skipped with the first
// difference as its error, and the report says so.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "corpus.h"
#include "tavsd/tavsd.h"

namespace bench {

// The corpus of one type (a member of corpus::Generators) of the size that
// the run's argument names, made on first use.
template <auto kType>
const corpus::TextCorpus& textsOf(const benchmark::State& state) {
    if (state.range(0) == corpus::kLarge) {
        static const corpus::TextCorpus texts = (corpus::kLargeCorpus.*kType)();
        return texts;
    }
    if (state.range(0) == corpus::kRepeating) {
        static const corpus::TextCorpus texts = (corpus::kRepeatingCorpus.*kType)();
        return texts;
    }
    static const corpus::TextCorpus texts = (corpus::kSmallCorpus.*kType)();
    return texts;
}

// What `derive` makes of the corpus of the run's size, made once per size;
// each call site (each lambda type) keeps its own.
template <typename Derive>
const auto& perSize(const benchmark::State& state, Derive derive) {
    using Value = decltype(derive());
    if (state.range(0) == corpus::kLarge) {
        static const Value value = derive();
        return value;
    }
    if (state.range(0) == corpus::kRepeating) {
        static const Value value = derive();
        return value;
    }
    static const Value value = derive();
    return value;
}

template <typename Convert>
void passes(benchmark::State& state, std::size_t texts, Convert convert) {
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts; ++i) convert(i);
    }
    state.counters["texts"] = static_cast<double>(texts);
}

// Our parser over every text of a corpus: the row's "ours".
template <typename Value, auto kParse, typename Corpus>
void parseEach(benchmark::State& state, const Corpus& texts) {
    passes(state, texts.size(), [&](std::size_t i) {
        Value value{};
        benchmark::DoNotOptimize(kParse(texts.wide(i), &value));
        benchmark::DoNotOptimize(value);
    });
}

// Our formatter over every value, into a buffer of kRoom units.
template <std::size_t kRoom, auto kFormat, typename Values>
void formatEach(benchmark::State& state, const Values& values) {
    passes(state, values.size(), [&](std::size_t i) {
        SDChar buffer[kRoom];
        SDStringRef out{kRoom, buffer};
        benchmark::DoNotOptimize(kFormat(&values[i], &out));
        benchmark::DoNotOptimize(buffer);
    });
}

// Skips the benchmark with `what` when `agree` is false; returns agree.
inline bool checked(benchmark::State& state, bool agree, const std::string& what) {
    if (!agree) state.SkipWithError(what.c_str());
    return agree;
}

// Registers fn under "<row>/<contender>", timed in nanoseconds, once per
// corpus. A contender named "floor: ..." is one of the row's floors, shown
// beside it but not a peer.
void add(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&));
// The same for a peer that reads or writes the corpus's 8-bit copy (tavsd
// reads and writes UTF-16); the table marks it.
void addNarrow(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&));
// The same for a benchmark that reads no corpus (the context rows).
void addWithoutCorpus(const std::string& row, const std::string& contender, void (*fn)(benchmark::State&));

// Each file's registrations, called once from main.
void registerScalarBenchmarks();
void registerRealBenchmarks();
void registerTemporalBenchmarks();
void registerContextBenchmarks();
void registerFloorBenchmarks();

}  // namespace bench
