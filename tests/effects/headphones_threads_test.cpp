// The effect's cross-thread contract: an editor or jetAudio thread writes parameters, bypass
// and width commands while the audio thread runs processEvents. Each value is one word
// written whole and read once per run, so the audio thread needs no lock; scripts/test.sh
// also runs this under ThreadSanitizer, which reports any access that is not.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "effects/headphones_effect.h"
#include "framework/control_record.h"
#include "tests/effects/effect_test_support.h"

namespace corvane::test {
namespace {

// Values in and out of every parameter's range, and not a number.
constexpr float kValues[] = {0.0f, 0.3f, 1.0f, 2.0f, -1.0f, 7.5f, 1e30f, -1e30f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};

void changeEverything(HeadphonesEffect& effect, int round) {
    const float v = kValues[static_cast<size_t>(round) % std::size(kValues)];
    for (int32_t index = -1; index <= effect.parameterCount(); ++index) {
        effect.setParameterValue(index, v);
        effect.setParameterIntValue(index, round % 3);
        (void)effect.getParameterValue(index);
    }
    effect.setBypass(round % 2);
    int32_t percent = round % 150;
    effect.command("jaud_set_201", &percent);
    int32_t on = round % 2;
    effect.command("jaud_set_200", &on);
    effect.command("jaud_get_201", &percent);
}

TEST(HeadphonesThreads, ParametersWrittenDuringProcessingKeepTheOutputFiniteAndBounded) {
    EffectPtr effect = makeEffect();
    std::atomic<bool> audioDone{false};
    std::atomic<int> rounds{0};

    std::thread editor([&] {
        // At least 500 rounds of changes, and on until the audio thread is done.
        for (int round = 0; round < 500 || !audioDone.load(); ++round) {
            changeEverything(*effect, round);
            rounds.store(round + 1);
            if (round % 16 == 0) std::this_thread::yield();
        }
    });

    constexpr int32_t kBlocks[] = {1, 17, 64, 511, 512, 1024, 7};
    std::vector<float> input(2 * 1024), output(2 * 1024);
    for (size_t i = 0; i < input.size(); ++i) input[i] = (i / 16) % 2 ? 0.9f : -0.9f;
    float worst = 0.0f;
    bool finite = true;
    int64_t position = 0;
    for (int block = 0; block < 1500 || rounds.load() < 500; ++block) {
        const int32_t frames = kBlocks[static_cast<size_t>(block) % std::size(kBlocks)];
        float* in[2] = {input.data(), input.data() + 1};
        float* out[2] = {output.data(), output.data() + 1};
        // Every fourth block also carries a timed change, as a host would send it.
        QueueRecordList records;
        if (block % 4 == 0) records.push(makeFloatValueRecord(0, 0.5f, 0, 0, position + frames / 2));
        effect->processEvents(position, in, 2, out, 2, block % 4 == 0 ? &records : nullptr,
                              frames);
        for (int32_t i = 0; i < 2 * frames; ++i) {
            const float y = output[static_cast<size_t>(i)];
            finite = finite && std::isfinite(y);
            worst = std::max(worst, std::fabs(y));
        }
        position += frames;
    }
    audioDone.store(true);
    editor.join();

    EXPECT_TRUE(finite);
    // Gain 2 at full width on a full-scale square stays far below this.
    EXPECT_LT(worst, 16.0f);
    EXPECT_GE(rounds.load(), 500);
}

}  // namespace
}  // namespace corvane::test
