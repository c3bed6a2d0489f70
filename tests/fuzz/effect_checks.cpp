/*
 * Builds effects and audio blocks for the fuzz targets and checks what an effect leaves behind. A
 * GuardedBlock supplies input and an output full of NaN; after processing, requireWrittenExactly
 * demands sound values where frames were due and NaN everywhere else. reusedEffect keeps one
 * effect per slot and returns it to the defaults on each later call. requireUsableEffect combines
 * them: it checks ranges, runs a block, then saves the state and loads it into the effect of the
 * last slot, which must not be the one under test.
 */
#include "tests/fuzz/effect_checks.h"

#include <cmath>
#include <limits>

#include "framework/control_record.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/queue_record_list.h"

namespace corvane::fuzz {
namespace {

// Real output has to be finite, so NaN can never be mistaken for it. It also differs from itself,
// which is why isSentinel uses isnan.
constexpr float kSentinel = std::numeric_limits<float>::quiet_NaN();
// Full-scale input, gain 2 and full width keep the output well inside this.
constexpr float kOutputReach = 16.0f;

bool isSentinel(float value) { return std::isnan(value); }

void requireInRange(HeadphonesEffect& effect, int32_t index, float low, float high) {
    const float v = effect.getParameterValue(index);
    // NaN fails both comparisons, so it is refused along with values out of range.
    require(v >= low && v <= high);
}

}  // namespace

EffectHandle makeCheckedEffect() {
    EffectHandle effect(HeadphonesEffect::create());
    require(effect != nullptr);
    require(effect->getChannelCount(0) == 2 && effect->getChannelCount(1) == 2);
    return effect;
}

GuardedBlock::GuardedBlock(int32_t frames, int32_t inputChannels, bool interleaved)
    : frames(frames), interleaved(interleaved) {
    const size_t n = static_cast<size_t>(frames > 0 ? frames : 0);
    // The two spare samples keep both input pointers inside the vector when there are no frames.
    input.resize(2 * n + 2);
    for (size_t i = 0; i < n; ++i) {
        // The fill is the same for both layouts, so with separate channels each one reads a
        // stretch of the two signals mixed. Every sample stays within -1 to 1.
        input[2 * i] = (i / 8) % 2 == 0 ? 1.0f : -1.0f;
        input[2 * i + 1] = 0.5f * std::sin(static_cast<float>(i) * 0.01f);
    }
    // With separate channels this gives two guards, n left samples, one guard, n right samples and
    // a last guard. Interleaved, the 2n samples have two guards on either side.
    output.assign(2 * (n + 2 * kGuard), kSentinel);
    float* inBase = input.data();
    float* outBase = output.data() + 2 * kGuard;
    if (interleaved) {
        in[0] = inBase;
        in[1] = inBase + 1;
        out[0] = outBase;
        out[1] = outBase + 1;
    } else {
        in[0] = inBase;
        in[1] = inBase + n + 1;
        out[0] = outBase;
        out[1] = outBase + n + kGuard;
    }
    if (inputChannels == 1) in[1] = nullptr;
}

HeadphonesEffect& reusedEffect(int slot, Tail tail) {
    static EffectHandle effects[kReusedEffects];
    static test::QueueRecordList defaults;
    EffectHandle& effect = effects[slot];
    if (!effect) {
        effect = makeCheckedEffect();
        // Taken from the first effect before anyone has used it, so these records hold the values
        // of a new effect.
        if (defaults.records.empty()) effect->saveState(&defaults);
        return *effect;
    }
    // Loading empties the list it is given, so it gets a copy and the defaults stay whole.
    test::QueueRecordList set = defaults;
    require(effect->loadState(&set) == 1);
    effect->setChannelCount(0, 2);
    effect->setChannelCount(1, 2);
    effect->setTempo(120.0f);
    effect->setMaxBlockSize(0);
    if (effect->getSampleRate() != 44100.0f) {
        effect->setSampleRate(44100.0f);  // resets the engine too
    } else if (tail == Tail::Silent) {
        effect->reset();
    }
    return *effect;
}

void GuardedBlock::pointersAt(int32_t offset, float** inputs, float** outputs) const {
    const int32_t step = offset * stride();
    for (int c = 0; c < 2; ++c) {
        // The second input of a mono block must stay null; an offset would turn it into an invalid
        // address.
        inputs[c] = in[c] != nullptr ? in[c] + step : nullptr;
        outputs[c] = out[c] + step;
    }
}

void GuardedBlock::requireWrittenExactly() const {
    const int32_t n = frames > 0 ? frames : 0;
    // Mark what the frames cover, then every other sample must still be a sentinel.
    std::vector<bool> covered(output.size(), false);
    for (int c = 0; c < 2; ++c) {
        for (int32_t f = 0; f < n; ++f) {
            // Working from the pointers lets one loop serve both layouts.
            const size_t at = static_cast<size_t>(out[c] + f * stride() - output.data());
            covered[at] = true;
            const float v = output[at];
            require(std::isfinite(v) && std::fabs(v) <= kOutputReach);
        }
    }
    for (size_t i = 0; i < output.size(); ++i) {
        if (!covered[i]) require(isSentinel(output[i]));
    }
}

void requireUsableEffect(HeadphonesEffect& effect) {
    requireInRange(effect, HeadphonesEffect::kRoom, 0.0f, 1.0f);
    requireInRange(effect, HeadphonesEffect::kGain, 0.0f, 2.0f);
    requireInRange(effect, HeadphonesEffect::kWidth, 0.0f, 1.0f);
    const int32_t widthOn = effect.getParameterIntValue(HeadphonesEffect::kWidthEnable);
    require(widthOn == 0 || widthOn == 1);
    const int32_t bypass = effect.getBypass();
    require(bypass == 0 || bypass == 1);
    require(effect.getTempo() >= 10.0f);

    GuardedBlock block(300, effect.getChannelCount(0), false);
    require(effect.processEvents(0, block.inputs(), block.stride(), block.outputs(),
                                 block.stride(), nullptr, 300) == 1);
    block.requireWrittenExactly();

    test::QueueRecordList saved;
    require(effect.saveState(&saved) == 1);
    // Both numbers are fixed by what the effect saves, so a change to the saved state has to
    // change them here.
    require(saved.records.size() == 7 && saved.byteCount() == 202);
    HeadphonesEffect& fresh = reusedEffect(kReusedEffects - 1, Tail::AsItWas);
    // Loading into the same effect would compare it with itself.
    require(&fresh != &effect);
    require(fresh.loadState(&saved) == 1);
    require(saved.records.empty());
    for (int32_t i = 0; i < effect.parameterCount(); ++i) {
        require(fresh.getParameterValue(i) == effect.getParameterValue(i));
        require(fresh.getParameterIntValue(i) == effect.getParameterIntValue(i));
    }
    require(fresh.getBypass() == bypass);
}

void requireNothingDueLeft(RecordList& list, int64_t position, int32_t frames) {
    ControlRecordHeader head;
    if (list.peekHead(&head) == 0) return;
    require(head.time != kUntimed && head.time > position);
    // The time is known to be later, so the unsigned difference is exact even where a signed one
    // would overflow.
    const uint64_t ahead = static_cast<uint64_t>(head.time) - static_cast<uint64_t>(position);
    // A record exactly at the end is due as well: from 0 with 256 frames, 256 must be gone and 257
    // may wait.
    require(ahead > static_cast<uint64_t>(frames > 0 ? frames : 0));
}

}  // namespace corvane::fuzz
