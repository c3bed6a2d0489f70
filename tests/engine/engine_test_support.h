#pragma once
// Shared set-up for the engine tests. Engines live on the heap: the record is a megabyte,
// more than a test thread's stack should carry.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/reverb_engine.h"
#include "engine/reverb_paths.h"

namespace corvane::test {

// An engine as the headphones effect prepares it: inputGain 8.0, both scales 0.5.
inline std::unique_ptr<ReverbEngine> headphonesEngine(int rate) {
    auto e = std::make_unique<ReverbEngine>();
    reverbInit(*e, rate);
    e->inputGain = 0x800000;
    e->lineScale = 0x400000;
    e->tapScale = 0x400000;
    reverbLayout(*e);
    return e;
}

inline std::unique_ptr<ReverbEngine> copyOf(const ReverbEngine& e) {
    return std::make_unique<ReverbEngine>(e);
}

inline bool sameState(const ReverbEngine& a, const ReverbEngine& b) {
    return std::memcmp(&a, &b, sizeof(ReverbEngine)) == 0;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Deterministic generator (splitmix64): the same sequence on every platform and library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int range(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Uniform in [-1, 1).
    float unit() { return static_cast<float>(static_cast<int64_t>(next() >> 40) - (1 << 23)) / (1 << 23); }

private:
    uint64_t state_;
};

}  // namespace corvane::test
