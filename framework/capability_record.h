#pragma once
// CapabilityRecord: one entry of an effect's list of supported channel configurations and
// sample rates.

#include <cstddef>
#include <cstdint>

namespace corvane {

struct CapabilityRecord {
    int32_t kindAndFlags;  // low 12 bits: kind; plus the Preferred* bits
    int32_t a;             // channel kinds: input channel count
    int32_t b;             // channel kinds: output channel count
    float low;             // SampleRate: the rate; SampleRateRange: lowest rate
    float high;            // SampleRateRange: highest rate
};

static_assert(sizeof(CapabilityRecord) == 20);
static_assert(offsetof(CapabilityRecord, kindAndFlags) == 0);
static_assert(offsetof(CapabilityRecord, a) == 4);
static_assert(offsetof(CapabilityRecord, b) == 8);
static_assert(offsetof(CapabilityRecord, low) == 12);
static_assert(offsetof(CapabilityRecord, high) == 16);

namespace CapabilityKind {
inline constexpr int32_t MainChannels = 1;     // ports 0 and 1
inline constexpr int32_t AuxChannels = 2;      // ports 2 and 3
inline constexpr int32_t SampleRate = 3;       // one rate
inline constexpr int32_t SampleRateRange = 4;  // low ... high
inline constexpr int32_t Mask = 0x0FFF;
// This record is the answer to prefer when the input side is given.
inline constexpr int32_t PreferredForInput = 0x1000;
// This record is the answer to prefer when the output side is given.
inline constexpr int32_t PreferredForOutput = 0x2000;
}  // namespace CapabilityKind

constexpr int32_t capabilityKind(const CapabilityRecord& r) {
    return r.kindAndFlags & CapabilityKind::Mask;
}

}  // namespace corvane
