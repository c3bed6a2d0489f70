#pragma once
// Helpers for the headphones effect tests: ownership through destroy(1), a record list,
// deterministic signals, block partitions, a host-like driver over processEvents, and a
// frame-at-a-time formulation of the effect's mixing used as the expected result.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "effects/headphones_effect.h"
#include "engine/reverb_engine.h"
#include "framework/control_record.h"
#include "framework/owned.h"
#include "framework/record_list.h"
#include "tests/support/headphones_engine.h"
#include "tests/support/lcg.h"
#include "tests/support/queue_record_list.h"

namespace corvane::test {

using EffectPtr = Owned<HeadphonesEffect>;

// A new effect; a test cannot go on without one.
inline EffectPtr makeEffect() {
    EffectPtr effect{HeadphonesEffect::create()};
    if (!effect) throw std::bad_alloc();
    return effect;
}

// A new effect set up the way hosts do it: rate, channel counts, reset, largest block.
inline EffectPtr makeHostEffect(float rate, int32_t inputChannels = 2, int32_t maxBlock = 4096) {
    EffectPtr effect = makeEffect();
    effect->setSampleRate(rate);
    effect->setChannelCount(0, inputChannels);
    effect->setChannelCount(1, 2);
    effect->reset();
    effect->setMaxBlockSize(maxBlock);
    return effect;
}

// A list of records in arrival order; reads and appends whole records of their `size`.
using TestRecordList = QueueRecordList;

// ---- Signals: interleaved frames, deterministic on every platform.

// Uniform noise in [-amplitude, amplitude) from a fixed-seed xorshift generator.
inline std::vector<float> noise(int32_t frames, int32_t channels, uint32_t seed,
                                float amplitude = 1.0f) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    uint32_t x = seed | 1u;
    for (float& v : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = amplitude * (static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }
    return s;
}

// Every channel of every frame at `value`.
inline std::vector<float> constant(int32_t frames, int32_t channels, float value) {
    return std::vector<float>(static_cast<size_t>(frames) * channels, value);
}

// A single frame of `value` on every channel, then silence.
inline std::vector<float> impulse(int32_t frames, int32_t channels, float value = 1.0f) {
    std::vector<float> s(static_cast<size_t>(frames) * channels, 0.0f);
    for (int32_t c = 0; c < channels && frames > 0; ++c) s[static_cast<size_t>(c)] = value;
    return s;
}

// Full-scale square wave, +1 for the first half of each period, -1 for the second.
inline std::vector<float> square(int32_t frames, int32_t channels, int32_t period) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int32_t f = 0; f < frames; ++f) {
        const float v = (f % period) < period / 2 ? 1.0f : -1.0f;
        for (int32_t c = 0; c < channels; ++c) s[static_cast<size_t>(f) * channels + c] = v;
    }
    return s;
}

// ---- Block partitions of a run of `total` frames.

inline std::vector<int32_t> blocksOf(int32_t size, int32_t total) {
    std::vector<int32_t> blocks;
    for (int32_t done = 0; done < total; done += size) blocks.push_back(std::min(size, total - done));
    return blocks;
}

// Sizes 1 ... maxSize from a fixed-seed generator, summing to `total`.
inline std::vector<int32_t> randomBlocks(uint32_t seed, int32_t total, int32_t maxSize) {
    std::vector<int32_t> blocks;
    Lcg random(seed | 1u);
    for (int32_t done = 0; done < total;) {
        const uint32_t x = random.next();
        const int32_t size = std::min(1 + static_cast<int32_t>((x >> 8) % static_cast<uint32_t>(maxSize)),
                                      total - done);
        blocks.push_back(size);
        done += size;
    }
    return blocks;
}

// ---- Driving the effect like a host.

// Runs interleaved input (`channels` per frame) through processEvents in the given blocks,
// positions counted from `start`; returns the interleaved stereo output.
inline std::vector<float> runEffect(HeadphonesEffect& effect, std::vector<float> input,
                                    int32_t channels, const std::vector<int32_t>& blocks,
                                    RecordList* records = nullptr, int64_t start = 0) {
    const int32_t frames = static_cast<int32_t>(input.size() / static_cast<size_t>(channels));
    std::vector<float> output(static_cast<size_t>(frames) * 2, 0.0f);
    int32_t done = 0;
    for (int32_t block : blocks) {
        float* in[2] = {input.data() + static_cast<size_t>(done) * channels,
                        input.data() + static_cast<size_t>(done) * channels + (channels - 1)};
        float* out[2] = {output.data() + static_cast<size_t>(done) * 2,
                         output.data() + static_cast<size_t>(done) * 2 + 1};
        effect.processEvents(start + done, in, channels, out, 2, records, block);
        done += block;
    }
    return output;
}

inline std::vector<float> runEffect(HeadphonesEffect& effect, const std::vector<float>& input,
                                    int32_t channels) {
    const int32_t frames = static_cast<int32_t>(input.size() / static_cast<size_t>(channels));
    return runEffect(effect, input, channels, {frames});
}

// ---- Expected results, one frame at a time.

struct MixSettings {
    float room = 0.3f;
    float gain = 1.0f;
    int32_t widthOn = 0;
    float width = 0.0f;
    int32_t bypass = 0;
};

// The effect's mixing written out per frame, on the engine's per-frame reference.
class PerFrameHeadphones {
public:
    explicit PerFrameHeadphones(int rate) : engine_(headphonesEngine(rate)) {}

    std::pair<float, float> frame(float left, float right, const MixSettings& s) {
        const float makeup = static_cast<float>(static_cast<double>(s.gain) *
                                                (1.0 - static_cast<double>(s.room) * 0.4));
        float dry[2] = {left, right};
        float wet[2] = {left, right};
        if (s.bypass == 0) reverbProcessReference(*engine_, dry, wet, 1);
        float outL = (left + (wet[0] - left) * s.room) * makeup;
        float outR = (right + (wet[1] - right) * s.room) * makeup;
        if (s.widthOn != 0) {
            const float d = (outL - outR) * s.width * 0.4f;
            outL = outL + d;
            outR = outR - d;
        }
        return {outL, outR};
    }

    // Interleaved stereo (or mono, fed to both ears) in, interleaved stereo out.
    std::vector<float> run(const std::vector<float>& input, int32_t channels, const MixSettings& s) {
        const size_t frames = input.size() / static_cast<size_t>(channels);
        std::vector<float> out(frames * 2);
        for (size_t f = 0; f < frames; ++f) {
            const float l = input[f * channels];
            const float r = input[f * channels + (channels - 1)];
            std::tie(out[2 * f], out[2 * f + 1]) = frame(l, r, s);
        }
        return out;
    }

    const ReverbEngine& engine() const { return *engine_; }

private:
    std::unique_ptr<ReverbEngine> engine_;
};

inline void applySettings(HeadphonesEffect& effect, const MixSettings& s) {
    effect.setParameterValue(HeadphonesEffect::kRoom, s.room);
    effect.setParameterValue(HeadphonesEffect::kGain, s.gain);
    effect.setParameterIntValue(HeadphonesEffect::kWidthEnable, s.widthOn);
    effect.setParameterValue(HeadphonesEffect::kWidth, s.width);
    effect.setBypass(s.bypass);
}

}  // namespace corvane::test
