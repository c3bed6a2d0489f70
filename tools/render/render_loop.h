#pragma once
// The render itself: the effect set up for the input's format, then fed block by block
// through processEvents, the way a host feeds it, then quantized for integer outputs. Reading
// and writing run on threads of their own, overlapping the effect, which runs on the caller's.

#include <cstdint>
#include <string>

#include "tools/render/frame_streams.h"
#include "tools/render/progress_bar.h"

namespace corvane {
class EffectInterface;
}

namespace corvane::render {

// The engine's sample-rate limits. The effect's capability list accepts rates within 1 Hz of
// these too, but the engine is set up for whole hertz inside them.
inline constexpr int kMinSampleRate = 4000;
inline constexpr int kMaxSampleRate = 192000;

// Format set-up in the order hosts use: channels checked, rate, channel counts, reset,
// block size. Returns an empty text, or why the format is refused (naming the limit).
std::string prepareEffect(EffectInterface& effect, int sampleRate, int channels,
                          int32_t blockFrames);

struct RenderSettings {
    int32_t blockFrames = 512;
    // Integer outputs (linear PCM of this many bits): quantized by SampleQuantizer and written
    // as integers. 0: written as floats.
    int integerBits = 0;
    bool dither = false;  // with integerBits: TPDF dither
    uint32_t ditherSeed = 1;
    // Float samples for a format libsndfile quantizes or codes itself (companded, lossy):
    // clipped at full scale first, and counted.
    bool clipAtFullScale = false;
    ProgressReport* progress = nullptr;
};

struct RenderOutcome {
    enum class Status { Finished, ReadFailed, WriteFailed, Stopped, ThreadsUnavailable };
    Status status = Status::Finished;
    int64_t frames = 0;          // frames rendered and written
    int64_t clippedSamples = 0;  // samples beyond full scale, clipped to it
};

// Limits every sample to -1 ... +1; returns how many lay beyond.
int64_t clipAtFullScale(float* samples, int64_t count);

// Renders the whole source into the sink. The effect must have been prepared for the
// source's channels. The source is read and the sink written on other threads than the
// caller's, one thread each.
RenderOutcome renderThroughEffect(EffectInterface& effect, FrameSource& source, FrameSink& sink,
                                  const RenderSettings& settings);

}  // namespace corvane::render
