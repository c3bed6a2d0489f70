#pragma once
// Checks the fuzz targets share: an effect that, whatever it was fed, still holds values in
// their ranges, processes audio into its frames only, and saves a complete parameter set.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/headphones_effect.h"
#include "framework/owned.h"
#include "framework/record_list.h"

namespace corvane::fuzz {

using EffectHandle = Owned<HeadphonesEffect>;

EffectHandle makeCheckedEffect();

// Effects are large and slow to make under the sanitizers, so each fuzz target keeps a few
// and brings one back to the state of a new effect for every input: defaults, 44100 Hz,
// stereo, tempo 120 and, when it is to process audio, a silent tail (clearing the delay
// memory is most of the cost). `slot` picks one of kReusedEffects.
inline constexpr int kReusedEffects = 3;
enum class Tail { Silent, AsItWas };
HeadphonesEffect& reusedEffect(int slot, Tail tail = Tail::Silent);

// Output buffers with NaN sentinels on both sides of every channel's frames.
class GuardedBlock {
public:
    static constexpr int32_t kGuard = 8;

    // `frames` frames of two output channels, separate or interleaved; one or two inputs
    // holding a full-scale square with a quieter sine on the second channel.
    GuardedBlock(int32_t frames, int32_t inputChannels, bool interleaved);

    float* const* inputs() const { return in; }
    float* const* outputs() const { return out; }
    int32_t stride() const { return interleaved ? 2 : 1; }
    // Channel pointers `offset` frames into the block.
    void pointersAt(int32_t offset, float** inputs, float** outputs) const;

    // Nothing written outside the frames, every frame finite and within the effect's reach.
    void requireWrittenExactly() const;

private:
    int32_t frames;
    bool interleaved;
    std::vector<float> input;
    std::vector<float> output;  // kGuard sentinels, the frames, kGuard sentinels
    float* in[2] = {};
    float* out[2] = {};
};

// Parameter values and bypass within their ranges, a block processed into its frames only,
// and a saved set of the seven records that restores the same values on a fresh effect.
void requireUsableEffect(HeadphonesEffect& effect);

// After processEvents over [position, position + frames): the list holds no record that was
// due in the block.
void requireNothingDueLeft(RecordList& list, int64_t position, int32_t frames);

}  // namespace corvane::fuzz
