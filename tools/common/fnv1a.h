#pragma once
// FNV-1a (64-bit) over a run of samples, each sample's bits taken low byte first: the hash
// behind the golden values of the rendering checks, the same on every platform.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace corvane {

template <class Sample>
uint64_t fnv1a64(const Sample* samples, size_t count) noexcept {
    static_assert(std::is_trivially_copyable_v<Sample> && sizeof(Sample) <= 8);
    using Bits = std::conditional_t<sizeof(Sample) == 2, uint16_t,
                                    std::conditional_t<sizeof(Sample) == 4, uint32_t, uint64_t>>;
    static_assert(sizeof(Bits) == sizeof(Sample));
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < count; ++i) {
        const auto bits = std::bit_cast<Bits>(samples[i]);
        for (size_t b = 0; b < sizeof(Bits); ++b) {
            hash ^= static_cast<uint8_t>(bits >> (8 * b));
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

}  // namespace corvane
