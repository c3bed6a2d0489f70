#include "tools/render/render_loop.h"

#include <algorithm>
#include <vector>

#include "framework/effect_interface.h"
#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

constexpr int32_t kOutputChannels = 2;

// Frames per read and write: whole blocks, about 16384 frames, so that small processing
// blocks do not turn into small file operations.
constexpr int32_t kTargetIoFrames = 16384;

int64_t ioFramesFor(int32_t blockFrames) {
    return static_cast<int64_t>(blockFrames) * std::max<int32_t>(1, kTargetIoFrames / blockFrames);
}

}  // namespace

std::string prepareEffect(EffectInterface& effect, int sampleRate, int channels,
                          int32_t blockFrames) {
    if (channels < 1 || effect.supportsChannels(0, channels, kOutputChannels) == 0)
        return "the input has " + std::to_string(channels) +
               " channels; the effect takes mono or stereo input (at most 2 channels)";
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate ||
        effect.supportsSampleRate(static_cast<float>(sampleRate)) == 0)
        return "the input's sample rate " + std::to_string(sampleRate) +
               " Hz is outside the effect's range of " + std::to_string(kMinSampleRate) +
               " to " + std::to_string(kMaxSampleRate) + " Hz";
    if (effect.setSampleRate(static_cast<float>(sampleRate)) == 0)
        return "the effect refused the sample rate " + std::to_string(sampleRate) + " Hz";
    effect.setChannelCount(0, channels);
    effect.setChannelCount(1, kOutputChannels);
    if (effect.getChannelCount(0) != channels || effect.getChannelCount(1) != kOutputChannels)
        return "the effect refused " + std::to_string(channels) + " input channels";
    effect.reset();
    effect.setMaxBlockSize(blockFrames);
    return {};
}

int64_t clipAtFullScale(float* samples, int64_t count) {
    // Branch-free so that the loop vectorizes; NaN stays NaN and is not counted.
    int64_t clipped = 0;
    for (int64_t i = 0; i < count; ++i) {
        const float x = samples[i];
        clipped += (x > 1.0f) | (x < -1.0f);
        samples[i] = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
    }
    return clipped;
}

RenderOutcome renderThroughEffect(EffectInterface& effect, FrameSource& source, FrameSink& sink,
                                  const RenderSettings& settings) {
    const int32_t channels = source.channels();
    const int64_t ioFrames = ioFramesFor(settings.blockFrames);
    std::vector<float> input(static_cast<size_t>(ioFrames * channels));
    std::vector<float> output(static_cast<size_t>(ioFrames * kOutputChannels));

    RenderOutcome outcome;
    int64_t position = 0;
    for (;;) {
        if (stopRequested()) {
            outcome.status = RenderOutcome::Status::Stopped;
            break;
        }
        const int64_t got = source.read(input.data(), ioFrames);
        if (got < 0) {
            outcome.status = RenderOutcome::Status::ReadFailed;
            break;
        }
        if (got == 0) break;

        // Interleaved buffers: channel pointers to consecutive floats, the channel count as
        // the stride. The effect advances its own copies of the pointers.
        for (int64_t done = 0; done < got; done += settings.blockFrames) {
            const int32_t frames =
                static_cast<int32_t>(std::min<int64_t>(settings.blockFrames, got - done));
            float* const in = input.data() + done * channels;
            float* const out = output.data() + done * kOutputChannels;
            float* const inChannels[2] = {in, in + (channels > 1 ? 1 : 0)};
            float* const outChannels[2] = {out, out + 1};
            effect.processEvents(position, inChannels, channels, outChannels, kOutputChannels,
                                 nullptr, frames);
            position += frames;
        }
        if (settings.clipAtFullScale)
            outcome.clippedSamples += clipAtFullScale(output.data(), got * kOutputChannels);
        if (!sink.write(output.data(), got)) {
            outcome.status = RenderOutcome::Status::WriteFailed;
            break;
        }
        outcome.frames += got;
        if (settings.progress != nullptr) settings.progress->update(outcome.frames);
    }
    if (settings.progress != nullptr) settings.progress->finish();
    return outcome;
}

}  // namespace corvane::render
