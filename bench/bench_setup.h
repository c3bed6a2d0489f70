#pragma once
// What the benchmarks run: the reverb engine with the headphones effect's settings, the
// headphones effect set up as a stereo host sets it up, and the noise they are fed.

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/headphones_effect.h"
#include "engine/reverb_engine.h"
#include "framework/owned.h"
#include "tests/support/headphones_engine.h"

namespace corvane::bench {

// Interleaved stereo noise, uniform in [-1, 1), the same for every call.
std::vector<float> stereoNoise(int32_t frames);

// An engine set up for `rate` with the scales and input gain the headphones effect uses.
using test::headphonesEngine;

// A headphones effect at `rate`, two channels in and out, reset, for blocks of up to
// `maxBlock` frames, default settings. Null when memory runs out.
Owned<HeadphonesEffect> stereoEffect(int rate, int32_t maxBlock);

}  // namespace corvane::bench
