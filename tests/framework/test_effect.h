#pragma once
// TestEffect: a BlockEffect that stands in for the headphones effect in framework tests.
// Same capability list, same four parameters (ranges, steps, attributes, flags, keys), same
// construction sequence; its processBlock records each run and then copies input to output
// through the default BlockEffect body. Nothing here allocates after construction.

#include <array>
#include <cstdint>

#include "framework/block_effect.h"
#include "framework/parameter.h"

namespace corvane::test {

class TestEffect : public BlockEffect {
public:
    // What processBlock saw at the start of one run.
    struct Run {
        int64_t position;
        int32_t frames;
        float room;
        float gain;
        int32_t widthOn;
        float width;
        int32_t bypass;
    };
    static constexpr int kMaxRuns = 32;

    TestEffect() {
        room.flags = 0x1008;
        gain.flags = 0x1004;
        wydeEnable.flags = 0x2001;
        wyde.flags = 0x1008;
        registerParameterKey(&room, "room");
        registerParameterKey(&gain, "gain");
        registerParameterKey(&wydeEnable, "wyde_enable");
        registerParameterKey(&wyde, "wyde");
        describeCapabilities();
        setChannelCount(0, 2);
        setChannelCount(1, 2);
        setSampleRate(44100.0f);
        reset();
        resetCount = 0;
    }
    ~TestEffect() = default;

    EffectInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override {
        return destroyObject(this, flags);
    }

    int32_t CORVANE_SLOT_CALL reset() noexcept override {
        ++resetCount;
        return 1;
    }

    // Like the headphones effect: a new sample rate resets, so setSampleRate answers 1.
    int32_t CORVANE_SLOT_CALL onSampleRateChanged() noexcept override { return reset(); }

    void CORVANE_SLOT_CALL onChannelCountChanged(uint32_t port, int32_t count) noexcept override {
        ++channelChangeCount;
        lastChannelChange = {static_cast<int32_t>(port), count};
    }

    void CORVANE_SLOT_CALL describeCapabilities() noexcept override {
        ++describeCount;
        addCapability(CapabilityKind::SampleRateRange, 0, 0, 4000.0f, 192000.0f);
        addCapability(CapabilityKind::MainChannels | CapabilityKind::PreferredForOutput, 1, 2,
                      0.0f, 0.0f);
        addCapability(CapabilityKind::MainChannels | CapabilityKind::PreferredForInput |
                          CapabilityKind::PreferredForOutput,
                      2, 2, 0.0f, 0.0f);
    }

    void CORVANE_SLOT_CALL processBlock(int64_t position, float** in, int32_t inStride,
                                        float** out, int32_t outStride,
                                        int32_t frames) noexcept override {
        if (runCount < kMaxRuns) {
            runs[static_cast<size_t>(runCount)] = {position,         frames,
                                                   room.value(),     gain.value(),
                                                   wydeEnable.intValue(), wyde.value(),
                                                   getBypass()};
        }
        ++runCount;
        BlockEffect::processBlock(position, in, inStride, out, outStride, frames);
    }

    void clearRuns() { runCount = 0; }

    using EffectBase::capabilities;
    using EffectBase::samplesPerBeat;

    FloatParameter room{this, "Virtual room", 0.3f, 0.0f, 1.0f, 0.001f,
                        kAbsentFloat, kAbsentFloat, 1, 1.0f};
    FloatParameter gain{this, "Output gain", 1.0f, 0.0f, 2.0f, 0.00390625f,
                        kAbsentFloat, kAbsentFloat, 3, 1.0f};
    BoolParameter wydeEnable{this, "Width enable (jet-audio specific)"};
    FloatParameter wyde{this, "Width (jet-audio specific)", 0.0f, 0.0f, 1.0f, 0.001f,
                        kAbsentFloat, kAbsentFloat, 1, 1.0f};

    std::array<Run, kMaxRuns> runs{};
    int runCount = 0;
    int resetCount = 0;
    int describeCount = 0;
    int channelChangeCount = 0;
    std::array<int32_t, 2> lastChannelChange{-1, -1};
};

}  // namespace corvane::test
