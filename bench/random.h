// The corpora's source of randomness: splitmix64, which gives the same
// sequence from the same seed on every machine, unlike the standard
// distributions.
#pragma once

#include <cstdint>
#include <vector>

namespace corpus {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    int64_t between(int64_t low, int64_t high) {
        return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // An index drawn by weight: weights[i] / sum of weights.
    template <std::size_t kCount>
    std::size_t weighted(const int (&weights)[kCount]) {
        int total = 0;
        for (int weight : weights) total += weight;
        int roll = static_cast<int>(between(1, total));
        for (std::size_t i = 0; i < kCount; ++i) {
            if ((roll -= weights[i]) <= 0) return i;
        }
        return kCount - 1;
    }

private:
    uint64_t state_;
};

inline uint64_t powerOfTen(int exponent) {
    uint64_t value = 1;
    while (exponent-- > 0) value *= 10;
    return value;
}

// A number of exactly `digits` digits (1 to 19), no leading zero but for 0,
// at most limit.
inline uint64_t numberWithDigits(Random& random, int digits, uint64_t limit) {
    const uint64_t low = digits == 1 ? 0 : powerOfTen(digits - 1);
    uint64_t high = powerOfTen(digits) - 1;
    if (high > limit) high = limit;
    return static_cast<uint64_t>(random.between(static_cast<int64_t>(low), static_cast<int64_t>(high)));
}

}  // namespace corpus
