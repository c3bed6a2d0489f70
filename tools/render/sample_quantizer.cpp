#include "tools/render/sample_quantizer.h"

#include <cmath>

namespace corvane::render {
namespace {

// Adding and subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer, ties to even, in the current rounding mode, without a library call, so the loop
// vectorizes.
constexpr double kRoundingBias = 6755399441055744.0;

double roundToInteger(double value) { return (value + kRoundingBias) - kRoundingBias; }

}  // namespace

SampleQuantizer::SampleQuantizer(int bits, bool dither, uint32_t seed)
    : scale_(std::ldexp(1.0, bits - 1)),
      widening_(std::ldexp(1.0, 32 - bits)),
      low_(-scale_),
      high_(scale_ - 1.0),
      dither_(dither),
      random_(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(seed) + 1)) {}

double SampleQuantizer::triangularNoise() {
    const uint64_t z = random_.next();
    constexpr double kUnit = 1.0 / 4294967296.0;
    return static_cast<double>(z >> 32) * kUnit - static_cast<double>(z & 0xFFFFFFFFu) * kUnit;
}

int64_t SampleQuantizer::quantize(const float* samples, int32_t* out, int64_t count) {
    // Separate loops, so that the undithered one (the usual case) vectorizes.
    int64_t clipped = 0;
    auto step = [&](int64_t i, double noise) {
        const float x = samples[i];
        clipped += (x > 1.0f) | (x < -1.0f);
        double value = static_cast<double>(x) * scale_ + noise;  // the scaling is exact
        value = value == value ? roundToInteger(value) : 0.0;
        value = value < low_ ? low_ : (value > high_ ? high_ : value);
        out[i] = static_cast<int32_t>(value * widening_);
    };
    if (dither_) {
        for (int64_t i = 0; i < count; ++i) step(i, triangularNoise());
    } else {
        for (int64_t i = 0; i < count; ++i) step(i, 0.0);
    }
    return clipped;
}

}  // namespace corvane::render
