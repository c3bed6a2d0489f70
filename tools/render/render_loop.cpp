#include "tools/render/render_loop.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/effect_interface.h"
#include "tools/render/chunk_queue.h"
#include "tools/render/sample_quantizer.h"
#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

constexpr int32_t kOutputChannels = 2;

// Frames per read and write: whole blocks, about this many frames, so that small processing
// blocks do not turn into small file operations.
constexpr int32_t kTargetChunkFrames = 65536;

// Chunks in flight: one being read, one in the effect, one being written, and one spare so
// that a slow read or write does not stall the effect at once.
constexpr size_t kChunkCount = 4;

int64_t chunkFramesFor(int32_t blockFrames) {
    return static_cast<int64_t>(blockFrames) *
           std::max<int32_t>(1, kTargetChunkFrames / blockFrames);
}

// One piece of the file on its way from the source through the effect to the sink.
struct Chunk {
    std::vector<float> input;   // interleaved, the source's channels
    std::vector<float> output;  // interleaved stereo
    std::vector<int32_t> quantized;  // the output as integers, for integer formats
    int64_t frames = 0;
    bool last = false;        // the source ended with this chunk (which may hold no frames)
    bool readFailed = false;  // ... because it could not be read further
};

// The three threads of a render and what they share. The reader fills empty chunks from the
// source, the calling thread runs them through the effect, the writer clips and writes them
// and hands them back to the reader.
class RenderPipeline {
public:
    RenderPipeline(EffectInterface& effect, FrameSource& source, FrameSink& sink,
                   const RenderSettings& settings)
        : effect_(effect),
          source_(source),
          sink_(sink),
          settings_(settings),
          channels_(source.channels()),
          chunkFrames_(chunkFramesFor(settings.blockFrames)),
          quantizer_(settings.integerBits > 0 ? settings.integerBits : 32, settings.dither,
                     settings.ditherSeed),
          chunks_(kChunkCount),
          empty_(kChunkCount),
          filled_(kChunkCount),
          rendered_(kChunkCount) {
        for (Chunk& chunk : chunks_) {
            chunk.input.resize(static_cast<size_t>(chunkFrames_ * channels_));
            chunk.output.resize(static_cast<size_t>(chunkFrames_ * kOutputChannels));
            if (settings.integerBits > 0) chunk.quantized.resize(chunk.output.size());
            empty_.push(&chunk);
        }
    }

    RenderOutcome run();

private:
    void readChunks();
    void writeChunks();
    void processChunk(Chunk& chunk);
    bool writeChunk(Chunk& chunk);
    void stopReading();
    void updateProgress() const;

    EffectInterface& effect_;
    FrameSource& source_;
    FrameSink& sink_;
    const RenderSettings& settings_;
    const int32_t channels_;
    const int64_t chunkFrames_;
    int64_t position_ = 0;  // frames given to the effect so far
    SampleQuantizer quantizer_;  // the writer's

    std::vector<Chunk> chunks_;
    ChunkQueue<Chunk> empty_;     // reader's
    ChunkQueue<Chunk> filled_;    // effect's
    ChunkQueue<Chunk> rendered_;  // writer's

    std::atomic<bool> readingStopped_{false};
    std::atomic<bool> writeFailed_{false};
    std::atomic<int64_t> framesWritten_{0};
    int64_t clippedSamples_ = 0;  // the writer's; read once it has finished
};

// Gathers whole chunks even when the source returns fewer frames than asked for (a pipe),
// so that the effect always sees whole blocks until the end.
void fillChunk(FrameSource& source, Chunk& chunk, int64_t capacity, int32_t channels) {
    chunk.frames = 0;
    chunk.last = false;
    chunk.readFailed = false;
    while (chunk.frames < capacity) {
        const int64_t got =
            source.read(chunk.input.data() + chunk.frames * channels, capacity - chunk.frames);
        if (got <= 0) {
            chunk.last = true;
            chunk.readFailed = got < 0;
            return;
        }
        chunk.frames += got;
    }
}

void RenderPipeline::readChunks() {
    for (;;) {
        Chunk* const chunk = empty_.pop();
        if (chunk == nullptr || readingStopped_.load()) break;
        fillChunk(source_, *chunk, chunkFrames_, channels_);
        filled_.push(chunk);
        if (chunk->last) break;
    }
    filled_.close();
}

void RenderPipeline::writeChunks() {
    bool failed = false;
    while (Chunk* const chunk = rendered_.pop()) {
        // After a failure the remaining chunks only go back, unwritten.
        if (!failed && chunk->frames > 0) {
            if (writeChunk(*chunk)) {
                framesWritten_.fetch_add(chunk->frames);
            } else {
                failed = true;
                writeFailed_.store(true);
                stopReading();
            }
        }
        empty_.push(chunk);
    }
}

bool RenderPipeline::writeChunk(Chunk& chunk) {
    float* const samples = chunk.output.data();
    const int64_t count = chunk.frames * kOutputChannels;
    if (settings_.integerBits > 0) {
        clippedSamples_ += quantizer_.quantize(samples, chunk.quantized.data(), count);
        return sink_.writeIntegers(chunk.quantized.data(), chunk.frames);
    }
    if (settings_.clipAtFullScale) clippedSamples_ += clipAtFullScale(samples, count);
    return sink_.write(samples, chunk.frames);
}

void RenderPipeline::processChunk(Chunk& chunk) {
    // Interleaved buffers: channel pointers to consecutive floats, the channel count as the
    // stride. The effect advances its own copies of the pointers.
    const int32_t block = settings_.blockFrames;
    for (int64_t done = 0; done < chunk.frames; done += block) {
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(block, chunk.frames - done));
        float* const in = chunk.input.data() + done * channels_;
        float* const out = chunk.output.data() + done * kOutputChannels;
        float* const inChannels[2] = {in, in + (channels_ > 1 ? 1 : 0)};
        float* const outChannels[2] = {out, out + 1};
        effect_.processEvents(position_, inChannels, channels_, outChannels, kOutputChannels,
                              nullptr, frames);
        position_ += frames;
    }
}

void RenderPipeline::stopReading() {
    readingStopped_.store(true);
    empty_.close();
}

void RenderPipeline::updateProgress() const {
    if (settings_.progress != nullptr) settings_.progress->update(framesWritten_.load());
}

RenderOutcome RenderPipeline::run() {
    RenderOutcome outcome;
    std::thread reader;
    std::thread writer;
    try {
        reader = std::thread([this] { readChunks(); });
        writer = std::thread([this] { writeChunks(); });
    } catch (const std::system_error&) {
        outcome.status = RenderOutcome::Status::ThreadsUnavailable;
    }

    while (outcome.status == RenderOutcome::Status::Finished) {
        if (stopRequested()) {
            outcome.status = RenderOutcome::Status::Stopped;
            break;
        }
        Chunk* const chunk = filled_.pop();
        if (chunk == nullptr || writeFailed_.load()) break;
        processChunk(*chunk);
        // Once pushed, the chunk belongs to the writer and then the reader again.
        const bool readFailed = chunk->readFailed;
        rendered_.push(chunk);
        if (readFailed) outcome.status = RenderOutcome::Status::ReadFailed;
        updateProgress();
    }

    stopReading();
    rendered_.close();
    if (reader.joinable()) reader.join();
    if (writer.joinable()) writer.join();
    if (writeFailed_.load()) outcome.status = RenderOutcome::Status::WriteFailed;
    // A stop makes a streamed input end early, which looks like its natural end: the render is
    // then not finished but stopped.
    if (outcome.status == RenderOutcome::Status::Finished && stopRequested())
        outcome.status = RenderOutcome::Status::Stopped;
    outcome.frames = framesWritten_.load();
    outcome.clippedSamples = clippedSamples_;
    if (settings_.progress != nullptr) settings_.progress->finish();
    return outcome;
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
    RenderPipeline pipeline(effect, source, sink, settings);
    return pipeline.run();
}

}  // namespace corvane::render
