#pragma once
// TestEffect: a BlockEffect of the framework tests' own. Four parameters of every kind (two
// continuous with display kinds, a switch, one continuous without a display kind), keys of
// their own, a capability list with a rate range and preferred channel configurations; built
// in the order a concrete effect follows. Its processBlock records each run and then copies
// input to output through the default BlockEffect body. Nothing here allocates after
// construction.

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
        float mix;
        float level;
        int32_t active;
        float spread;
        int32_t bypass;
    };
    static constexpr int kMaxRuns = 32;

    TestEffect() {
        mix.flags = ParameterFlags::Continuous | DisplayKind::Percent;
        level.flags = ParameterFlags::Continuous | DisplayKind::Volume;
        active.flags = ParameterFlags::Switch | DisplayKind::OnOff;
        registerParameterKey(&mix, "mix");
        registerParameterKey(&level, "level");
        registerParameterKey(&active, "active");
        registerParameterKey(&spread, "spread");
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

    // A new sample rate resets, so setSampleRate answers 1.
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
            runs[static_cast<size_t>(runCount)] = {position,    frames,           mix.value(),
                                                   level.value(), active.intValue(), spread.value(),
                                                   getBypass()};
        }
        ++runCount;
        BlockEffect::processBlock(position, in, inStride, out, outStride, frames);
    }

    void clearRuns() { runCount = 0; }

    using EffectBase::capabilities;
    using EffectBase::samplesPerBeat;

    FloatParameter mix{this, "Mix", 0.25f, 0.0f, 1.0f, 0.01f, kAbsentFloat, kAbsentFloat, 1, 1.0f};
    FloatParameter level{this, "Level", 1.0f, 0.0f, 4.0f, 0.5f, kAbsentFloat, kAbsentFloat, 2, 1.0f};
    BoolParameter active{this, "Active"};
    FloatParameter spread{this, "Spread", 0.0f, 0.0f, 1.0f, 0.1f, kAbsentFloat, kAbsentFloat, 1, 1.0f};

    std::array<Run, kMaxRuns> runs{};
    int runCount = 0;
    int resetCount = 0;
    int describeCount = 0;
    int channelChangeCount = 0;
    std::array<int32_t, 2> lastChannelChange{-1, -1};
};

}  // namespace corvane::test
