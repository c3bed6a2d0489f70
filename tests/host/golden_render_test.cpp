// The native half of the jetAudio render check: the headphones effect fed with the reference
// signal × 2^-15, in player-sized blocks through interleaved buffers and 16-entry channel
// tables, converted back with clamping, × 32760 and ties to even. Its hashes are the ones the
// Windows build must reproduce through the DLL (tests/jetaudio).

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "framework/effect_base.h"
#include "framework/factory/get_vesk.h"
#include "framework/plugin_factory.h"
#include "host/pcm16_conversion.h"
#include "tests/host/golden_render.h"

namespace corvane {
namespace {

std::vector<int16_t> renderNative(const golden::Settings& s) {
    PluginFactory* factory = get_vesk(0);
    EffectBase* effect = factory->createEffect();
    effect->setParameterValue(0, s.room);
    effect->setParameterValue(1, s.gain);
    effect->setBypass(s.bypass);
    int32_t value = s.widthOn;
    effect->command("jaud_set_200", &value);
    value = s.widthPercent;
    effect->command("jaud_set_201", &value);
    effect->setSampleRate(static_cast<float>(golden::kSampleRate));
    effect->setChannelCount(0, golden::kChannels);
    effect->setChannelCount(1, golden::kChannels);
    effect->reset();

    std::vector<int16_t> pcm = golden::makeSignal();
    std::vector<float> in(pcm.size() + 16), out(pcm.size() + 16);
    size_t frame = 0;
    int64_t position = 0;
    for (size_t block = 0; frame < golden::kFrames; ++block) {
        const int32_t bytes = golden::kBlockBytes[block % std::size(golden::kBlockBytes)];
        const size_t frames =
            std::min<size_t>(static_cast<size_t>(bytes) / (2 * golden::kChannels),
                             golden::kFrames - frame);
        const size_t n = frames * golden::kChannels;
        convertPcm16ToFloat(&pcm[frame * golden::kChannels], in.data(), n);
        float* inputs[16];
        float* outputs[16];
        for (int c = 0; c < 16; ++c) {
            inputs[c] = in.data() + c;
            outputs[c] = out.data() + c;
        }
        effect->processEvents(position, inputs, golden::kChannels, outputs, golden::kChannels,
                              nullptr, static_cast<int32_t>(frames));
        convertFloatToPcm16(out.data(), &pcm[frame * golden::kChannels], n);
        position += static_cast<int64_t>(frames);
        frame += frames;
    }
    effect->destroy(1);
    factory->destroy(1);
    return pcm;
}

TEST(GoldenRender, NativeEffectMatchesTheSharedHashes) {
    for (const golden::Settings& s : golden::kCases) {
        const std::vector<int16_t> pcm = renderNative(s);
        const uint64_t hash = fnv1a64(pcm.data(), pcm.size());
        EXPECT_EQ(hash, s.hash) << s.name << ": 0x" << std::hex << hash;
    }
}

// The hashes must see the processing: the settings render differently, and none of them
// leaves the signal as it was.
TEST(GoldenRender, CasesDifferFromEachOtherAndFromTheInput) {
    const std::vector<int16_t> input = golden::makeSignal();
    const uint64_t untouched = fnv1a64(input.data(), input.size());
    for (size_t a = 0; a < std::size(golden::kCases); ++a) {
        EXPECT_NE(golden::kCases[a].hash, untouched) << golden::kCases[a].name;
        for (size_t b = a + 1; b < std::size(golden::kCases); ++b) {
            EXPECT_NE(golden::kCases[a].hash, golden::kCases[b].hash);
        }
    }
}

}  // namespace
}  // namespace corvane
