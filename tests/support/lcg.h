#pragma once
// The small linear congruential generator behind the tests' deterministic signals (the
// constants of Numerical Recipes): the same numbers with every compiler and library, so that
// expected values and golden hashes hold everywhere. Each caller shapes the 32-bit states into
// the samples or sizes it needs.

#include <cstdint>

namespace corvane::test {

class Lcg {
public:
    explicit constexpr Lcg(uint32_t seed) noexcept : state_(seed) {}
    // Steps the generator and answers its new state.
    constexpr uint32_t next() noexcept {
        state_ = state_ * 1664525u + 1013904223u;
        return state_;
    }

private:
    uint32_t state_;
};

}  // namespace corvane::test
