// The render tool's samples: integer outputs rounded to the nearest step and clipped by the
// tool (no offset, at most half a step off the float render), dither that is triangular,
// unbiased and repeatable; and the progress line's text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "tests/render/render_test_support.h"
#include "tools/render/progress_bar.h"
#include "tools/render/sample_quantizer.h"

namespace corvane::render_test {
namespace {

using render::SampleQuantizer;


// ---- the quantizer on its own

struct QuantizeCase {
    const char* name;
    int bits;
    double steps;     // the input in steps of the output word (x = steps / 2^(bits-1))
    int64_t expected; // the integer, in steps
    bool clipped;
    friend std::ostream& operator<<(std::ostream& stream, const QuantizeCase& c) {
        return stream << c.name;
    }
};

class QuantizerRounds : public ::testing::TestWithParam<QuantizeCase> {};

TEST_P(QuantizerRounds, ToTheNearestStepAndClipsAtFullScale) {
    const QuantizeCase& c = GetParam();
    SampleQuantizer quantizer(c.bits, false, 1);
    const float x = static_cast<float>(std::ldexp(c.steps, 1 - c.bits));
    int32_t out = 0;
    EXPECT_EQ(quantizer.quantize(&x, &out, 1), c.clipped ? 1 : 0);
    EXPECT_EQ(static_cast<int64_t>(out) >> (32 - c.bits), c.expected);
    EXPECT_EQ(static_cast<int64_t>(out) & ((int64_t{1} << (32 - c.bits)) - 1), 0)
        << "left-justified";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuantizerRounds,
    ::testing::Values(
        QuantizeCase{"b16_exact", 16, 1234, 1234, false},
        QuantizeCase{"b16_below_half_down", 16, 10.49, 10, false},
        QuantizeCase{"b16_above_half_up", 16, 10.51, 11, false},
        QuantizeCase{"b16_negative_rounds_to_nearest_not_down", 16, -10.3, -10, false},
        QuantizeCase{"b16_tie_to_even", 16, 2.5, 2, false},
        QuantizeCase{"b16_full_scale_positive", 16, 32768, 32767, false},
        QuantizeCase{"b16_full_scale_negative", 16, -32768, -32768, false},
        QuantizeCase{"b16_beyond_positive", 16, 40000, 32767, true},
        QuantizeCase{"b16_beyond_negative", 16, -40000, -32768, true},
        QuantizeCase{"b8_nearest", 8, -0.7, -1, false},
        QuantizeCase{"b8_full_scale", 8, 128, 127, false},
        QuantizeCase{"b24_nearest", 24, 4194304.75, 4194305, false},
        QuantizeCase{"b32_full_scale", 32, 2147483648.0, 2147483647, false},
        QuantizeCase{"b32_negative_full_scale", 32, -2147483648.0, -2147483648LL, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quantizer, TurnsNanIntoSilence) {
    SampleQuantizer quantizer(16, false, 1);
    const float x = std::numeric_limits<float>::quiet_NaN();
    int32_t out = 99;
    quantizer.quantize(&x, &out, 1);
    EXPECT_EQ(out, 0);
}

// TPDF dither: a level between two steps comes out right on average (rounding alone would
// put it on one of them), the error stays within 1.5 steps, and a seed repeats exactly.
TEST(Quantizer, DitherIsUnbiasedBoundedAndRepeatable) {
    constexpr int kCount = 1 << 20;
    const std::vector<float> level(kCount, static_cast<float>(0.3 / 32768.0));
    std::vector<int32_t> first(kCount);
    std::vector<int32_t> again(kCount);
    std::vector<int32_t> otherSeed(kCount);
    SampleQuantizer(16, true, 7).quantize(level.data(), first.data(), kCount);
    SampleQuantizer(16, true, 7).quantize(level.data(), again.data(), kCount);
    SampleQuantizer(16, true, 8).quantize(level.data(), otherSeed.data(), kCount);
    double sum = 0.0;
    double squares = 0.0;
    int32_t lowest = 0;
    int32_t highest = 0;
    for (const int32_t sample : first) {
        const int32_t steps = sample >> 16;
        sum += steps;
        squares += (steps - 0.3) * (steps - 0.3);
        lowest = std::min(lowest, steps);
        highest = std::max(highest, steps);
    }
    EXPECT_NEAR(sum / kCount, 0.3, 0.01);
    // Rounding (1/12) and the triangular noise (1/6) add up to a quarter step squared.
    EXPECT_NEAR(squares / kCount, 0.25, 0.01);
    EXPECT_GE(lowest, -1);
    EXPECT_LE(highest, 1);
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == otherSeed);
}

// ---- the tool's integer outputs against its own float render

struct RoundingCase {
    const char* name;
    int format;
    int bits;
    friend std::ostream& operator<<(std::ostream& stream, const RoundingCase& c) {
        return stream << c.name;
    }
};

// The test signal, made at float precision, stored in `format` (quantized by libsndfile).
void writeSignal(const std::string& path, int format, double seconds) {
    Sound input = makeSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, seconds);
    input.format = format;
    writeSound(path, input);
}

class RenderRoundsIntegers : public ::testing::TestWithParam<RoundingCase> {};

// A long render at each word length, against the float render of the same input: the mean
// error is below 0.01 step (truncation gave -0.5) and no sample is off by more than half a
// step.
TEST_P(RenderRoundsIntegers, WithNoOffsetAndAtMostHalfAStep) {
    const RoundingCase& c = GetParam();
    ScratchFolder folder;
    writeSignal(folder / "in.wav", c.format, 20.0);
    const ToolRun integers = runTool({folder / "in.wav", folder / "int.wav", "-q"});
    ASSERT_EQ(integers.exitCode, 0) << integers.err;
    const ToolRun floats = runTool({folder / "in.wav", folder / "float.wav", "-q", "--float"});
    ASSERT_EQ(floats.exitCode, 0) << floats.err;

    const Sound rounded = readSound(folder / "int.wav");
    const Sound exact = readSound(folder / "float.wav");
    ASSERT_EQ(rounded.format, c.format);
    ASSERT_EQ(rounded.samples.size(), exact.samples.size());
    const double step = std::ldexp(1.0, 1 - c.bits);
    double sum = 0.0;
    double worst = 0.0;
    for (size_t i = 0; i < exact.samples.size(); ++i) {
        const double error = (static_cast<double>(rounded.samples[i]) - exact.samples[i]) / step;
        sum += error;
        worst = std::max(worst, std::fabs(error));
    }
    const double mean = sum / static_cast<double>(exact.samples.size());
    EXPECT_LT(std::fabs(mean), 0.01) << "mean error in steps";
    EXPECT_LE(worst, 0.5 + 1e-6) << "largest error in steps";
}

INSTANTIATE_TEST_SUITE_P(
    WordLengths, RenderRoundsIntegers,
    ::testing::Values(RoundingCase{"wav_8_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8},
                      RoundingCase{"wav_16_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},
                      RoundingCase{"wav_24_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24}),
    [](const auto& info) { return std::string(info.param.name); });

class RenderPassesThrough : public ::testing::TestWithParam<RoundingCase> {};

// With no room and bypass the effect passes its input on unchanged, and the tool's rounding
// gives every integer back exactly, at each word length.
TEST_P(RenderPassesThrough, ReproducingIntegerFilesExactly) {
    const RoundingCase& c = GetParam();
    ScratchFolder folder;
    writeSignal(folder / "in", c.format, 1.0);
    const ToolRun run =
        runTool({folder / "in", folder / "out", "-q", "--room", "0", "--bypass", "--type", "wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<int32_t> expected = readInts(folder / "in");
    EXPECT_EQ(readInts(folder / "out"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    WordLengths, RenderPassesThrough,
    ::testing::Values(RoundingCase{"wav_8_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8},
                      RoundingCase{"wav_16_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},
                      RoundingCase{"flac_24_bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24},
                      RoundingCase{"wav_32_bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32}),
    [](const auto& info) { return std::string(info.param.name); });

// --dither: repeatable run to run, another seed gives other noise, the error stays within
// 1.5 steps with no offset.
TEST(RenderTool, DitherIsSeededAndUnbiased) {
    ScratchFolder folder;
    writeSound(folder / "in.wav", makeSound(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 2, 5.0));
    ASSERT_EQ(runTool({folder / "in.wav", folder / "a.wav", "-q", "--dither"}).exitCode, 0);
    ASSERT_EQ(runTool({folder / "in.wav", folder / "b.wav", "-q", "--dither"}).exitCode, 0);
    ASSERT_EQ(runTool({folder / "in.wav", folder / "c.wav", "-q", "--dither-seed", "9"}).exitCode,
              0);
    ASSERT_EQ(runTool({folder / "in.wav", folder / "f.wav", "-q", "--float"}).exitCode, 0);
    EXPECT_EQ(fileBytes(folder / "a.wav"), fileBytes(folder / "b.wav"));
    EXPECT_NE(fileBytes(folder / "a.wav"), fileBytes(folder / "c.wav"));

    const Sound dithered = readSound(folder / "a.wav");
    const Sound exact = readSound(folder / "f.wav");
    ASSERT_EQ(dithered.samples.size(), exact.samples.size());
    double sum = 0.0;
    double worst = 0.0;
    for (size_t i = 0; i < exact.samples.size(); ++i) {
        const double error = (dithered.samples[i] - exact.samples[i]) * 128.0;
        sum += error;
        worst = std::max(worst, std::fabs(error));
    }
    EXPECT_LT(std::fabs(sum / static_cast<double>(exact.samples.size())), 0.01);
    EXPECT_LE(worst, 1.5);
    EXPECT_GT(worst, 0.5) << "the dither is there";
}

// ---- the progress line

TEST(ProgressLine, ShowsSpeedAndTimeLeftWhenTheLengthIsKnown) {
    // 30 s of 60 s at 44100 Hz after 2 s: 15x realtime, 2 s left.
    const std::string line = render::progressLine(30 * 44100, 60 * 44100, 44100.0, 2.0);
    EXPECT_TRUE(contains(line, " 50%")) << line;
    EXPECT_TRUE(contains(line, "30.0 / 60.0 s")) << line;
    EXPECT_TRUE(contains(line, "15x realtime")) << line;
    EXPECT_TRUE(contains(line, "0:02 left")) << line;
}

TEST(ProgressLine, ShowsPositionSpeedAndElapsedTimeWhenTheLengthIsUnknown) {
    const std::string line = render::progressLine(90 * 44100, 0, 44100.0, 3.0);
    EXPECT_FALSE(contains(line, "%")) << line;
    EXPECT_TRUE(contains(line, "90.0 s rendered")) << line;
    EXPECT_TRUE(contains(line, "30x realtime")) << line;
    EXPECT_TRUE(contains(line, "0:03 elapsed")) << line;
}

}  // namespace
}  // namespace corvane::render_test
