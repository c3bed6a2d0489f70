#pragma once
// Conversion between a player's interleaved 16-bit PCM and the effect's float samples.
//
// In:  sample × 2^-15, exact in single precision, so -32768 becomes -1.0.
// Out: clamp to ±1.0, × 32760 in single precision (not 32767 or 32768, which keeps a full-scale
//      output a little inside the 16-bit range), round to the nearest integer with ties to
//      even, keep the low 16 bits.
//
// The rounding does not depend on the processor's rounding mode, which a host may have
// changed: it truncates and then corrects by the exact fraction. A NaN becomes 0, the value
// the processor's own float-to-integer conversion ("integer indefinite", 0x80000000) leaves
// in the low 16 bits.
//
// Samples are read and written as bytes (memcpy), so a player's buffer need not be 2-byte
// aligned; the compiler turns each copy into a plain load or store and keeps the loops tight.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvane {

inline constexpr float kPcm16InputScale = 0.000030517578125f;  // 2^-15
inline constexpr float kPcm16OutputScale = 32760.0f;
inline constexpr size_t kPcm16SampleBytes = 2;

static_assert(kPcm16InputScale * 32768.0f == 1.0f);

// Nearest integer to x, ties to even, for |x| below 2^31 (the caller keeps x within ±32760).
inline int32_t roundHalfToEven(float x) noexcept {
    int32_t whole = static_cast<int32_t>(x);               // toward zero
    const float fraction = x - static_cast<float>(whole);  // exact, within (-1, 1)
    if (fraction > 0.5f || (fraction == 0.5f && (whole & 1) != 0)) {
        ++whole;
    } else if (fraction < -0.5f || (fraction == -0.5f && (whole & 1) != 0)) {
        --whole;
    }
    return whole;
}

inline float pcm16ToFloat(int16_t sample) noexcept {
    return static_cast<float>(sample) * kPcm16InputScale;
}

inline int16_t floatToPcm16(float value) noexcept {
    const float limited = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
    const float scaled = limited * kPcm16OutputScale;
    if (!(scaled == scaled)) return 0;  // NaN passes both comparisons
    return static_cast<int16_t>(static_cast<uint16_t>(roundHalfToEven(scaled)));
}

// `count` samples from the 16-bit buffer at `pcm` into `out`.
inline void convertPcm16ToFloat(const void* pcm, float* out, size_t count) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(pcm);
    for (size_t i = 0; i < count; ++i) {
        int16_t sample;
        std::memcpy(&sample, bytes + i * kPcm16SampleBytes, sizeof sample);
        out[i] = pcm16ToFloat(sample);
    }
}

// `count` floats from `in` over the 16-bit buffer at `pcm`.
inline void convertFloatToPcm16(const float* in, void* pcm, size_t count) noexcept {
    auto* bytes = static_cast<unsigned char*>(pcm);
    for (size_t i = 0; i < count; ++i) {
        const int16_t sample = floatToPcm16(in[i]);
        std::memcpy(bytes + i * kPcm16SampleBytes, &sample, sizeof sample);
    }
}

}  // namespace corvane
