// The render loop run directly on memory: whatever sizes the source's reads come in, the
// sink gets the effect's output whole and in order, across several chunks; a failing read or
// write ends the render with the frames done so far, and a failing write stops the reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "effects/headphones_effect.h"
#include "tests/render/effect_reference.h"
#include "tools/render/frame_streams.h"
#include "tools/render/render_loop.h"

namespace corvane::render_test {
namespace {

using render::FrameSink;
using render::FrameSource;
using render::RenderOutcome;
using render::RenderSettings;

constexpr int kRate = 44100;

// Serves a signal in reads of at most `readLimit` frames; fails once `failAfter` frames are
// served (when set). Counts the frames served.
class ScriptedSource final : public FrameSource {
public:
    ScriptedSource(const Sound& sound, int64_t readLimit, int64_t failAfter = -1)
        : sound_(sound), readLimit_(readLimit), failAfter_(failAfter) {}
    int32_t channels() const override { return sound_.channels; }
    int64_t read(float* interleaved, int64_t frames) override {
        if (failAfter_ >= 0 && served_ >= failAfter_) return -1;
        int64_t count = std::min({frames, readLimit_, sound_.frames() - served_});
        if (failAfter_ >= 0) count = std::min(count, failAfter_ - served_);
        std::copy_n(sound_.samples.begin() + served_ * sound_.channels, count * sound_.channels,
                    interleaved);
        served_ += count;
        return count;
    }
    int64_t served() const { return served_; }

private:
    const Sound& sound_;
    int64_t readLimit_;
    int64_t failAfter_;
    int64_t served_ = 0;
};

// Keeps what is written; refuses the write numbered `failingWrite` (from 0) when set.
class MemorySink final : public FrameSink {
public:
    explicit MemorySink(int failingWrite = -1) : failingWrite_(failingWrite) {}
    bool write(const float* interleaved, int64_t frames) override {
        if (writes_++ == failingWrite_) return false;
        samples.insert(samples.end(), interleaved, interleaved + 2 * frames);
        return true;
    }
    bool writeIntegers(const int32_t* interleaved, int64_t frames) override {
        if (writes_++ == failingWrite_) return false;
        for (int64_t i = 0; i < 2 * frames; ++i)
            samples.push_back(static_cast<float>(interleaved[i] / 2147483648.0));
        return true;
    }
    std::vector<float> samples;

private:
    int failingWrite_;
    int writes_ = 0;
};

RenderOutcome render(FrameSource& source, FrameSink& sink, int32_t block) {
    HeadphonesEffect* effect = HeadphonesEffect::create();
    EXPECT_EQ(render::prepareEffect(*effect, kRate, source.channels(), block), "");
    RenderSettings settings;
    settings.blockFrames = block;
    const RenderOutcome outcome = render::renderThroughEffect(*effect, source, sink, settings);
    effect->destroy(1);
    return outcome;
}

struct ReadCase {
    const char* name;
    int channels;
    int32_t block;
    int64_t readLimit;  // frames per read at most
    int64_t frames;
    friend std::ostream& operator<<(std::ostream& stream, const ReadCase& c) {
        return stream << c.name;
    }
};

class RenderLoopReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RenderLoopReads, SinkGetsTheEffectsOutputWholeAndInOrder) {
    const ReadCase& c = GetParam();
    Sound input;
    input.rate = kRate;
    input.channels = c.channels;
    input.samples = testSignal(c.frames, c.channels, 7, false);
    ScriptedSource source(input, c.readLimit);
    MemorySink sink;

    const RenderOutcome outcome = render(source, sink, c.block);
    EXPECT_EQ(outcome.status, RenderOutcome::Status::Finished);
    EXPECT_EQ(outcome.frames, c.frames);
    if (c.frames == 0) EXPECT_TRUE(sink.samples.empty());
    else EXPECT_TRUE(sink.samples == renderDirect(input, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RenderLoopReads,
    ::testing::Values(
        // Short reads of uneven size across several chunks, blocks that do not divide them.
        ReadCase{"short_reads_block_17", 2, 17, 1000, 200000},
        ReadCase{"short_reads_mono_block_4096", 1, 4096, 333, 100000},
        // A signal of exactly two whole chunks: the end comes as a read of nothing.
        ReadCase{"whole_chunks", 2, 512, 1 << 20, 2 * 65536},
        ReadCase{"empty", 2, 512, 1 << 20, 0}),
    [](const auto& info) { return std::string(info.param.name); });

Sound longInput() {
    Sound input;
    input.rate = kRate;
    input.channels = 2;
    input.samples = testSignal(40 * 65536, 2, 3, false);
    return input;
}

// Everything read before the failure is rendered and written; the render reports the failure.
TEST(RenderLoop, ReadFailureKeepsTheFramesBeforeIt) {
    const Sound input = longInput();
    constexpr int64_t kReadable = 150001;
    ScriptedSource source(input, 7000, kReadable);
    MemorySink sink;
    const RenderOutcome outcome = render(source, sink, 512);
    EXPECT_EQ(outcome.status, RenderOutcome::Status::ReadFailed);
    EXPECT_EQ(outcome.frames, kReadable);
    EXPECT_EQ(static_cast<int64_t>(sink.samples.size()), 2 * kReadable);
}

// A failed write ends the render without reading the rest of the source.
TEST(RenderLoop, WriteFailureStopsReading) {
    const Sound input = longInput();
    ScriptedSource source(input, 1 << 20);
    MemorySink sink(1);
    const RenderOutcome outcome = render(source, sink, 512);
    EXPECT_EQ(outcome.status, RenderOutcome::Status::WriteFailed);
    EXPECT_EQ(outcome.frames, static_cast<int64_t>(sink.samples.size()) / 2);
    EXPECT_GT(outcome.frames, 0);
    EXPECT_LT(source.served(), input.frames() / 4);
}

}  // namespace
}  // namespace corvane::render_test
