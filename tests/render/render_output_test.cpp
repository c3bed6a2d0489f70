// The render tool's results: the output's format and content, against the effect run
// directly, and the reports the tool prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

#include "tests/render/effect_reference.h"
#include "tests/render/render_test_support.h"

namespace corvane::render_test {
namespace {

struct ReferenceCase {
    const char* name;
    int channels;
    std::vector<std::string> options;
    EffectSettings settings;
    bool optionsFirst = false;
    double seconds = 1.0;
    friend std::ostream& operator<<(std::ostream& stream, const ReferenceCase& c) {
        return stream << c.name;
    }
};

class RenderMatchesEffect : public ::testing::TestWithParam<ReferenceCase> {};

// Every option reaches the effect, and the tool's blocks and file chunks change nothing:
// the float output equals the effect's own output bit for bit.
TEST_P(RenderMatchesEffect, FloatOutputEqualsTheEffectRunDirectly) {
    const ReferenceCase& c = GetParam();
    ScratchFolder folder;
    const Sound input = makeSound(kWavFloat, 44100, c.channels, c.seconds);
    writeSound(folder / "in.wav", input);

    std::vector<std::string> arguments;
    if (c.optionsFirst) arguments = c.options;
    arguments.push_back(folder / "in.wav");
    arguments.push_back(folder / "out.wav");
    if (!c.optionsFirst) arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Sound output = readSound(folder / "out.wav");
    EXPECT_EQ(output.format, kWavFloat);
    EXPECT_EQ(output.channels, 2);
    EXPECT_TRUE(output.samples == renderDirect(input, c.settings));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderMatchesEffect,
    ::testing::Values(
        ReferenceCase{"defaults", 2, {}, {}},
        ReferenceCase{"room_and_gain", 2, {"--room", "0.8", "--gain", "0.5"}, {0.8f, 0.5f}},
        ReferenceCase{"inline_values_first", 2, {"--room=0.65", "--gain=1.25"}, {0.65f, 1.25f},
                      true},
        ReferenceCase{"bypass", 2, {"--bypass", "--room", "0.5"}, {.room = 0.5f, .bypass = true}},
        ReferenceCase{"width", 2, {"--width-enable", "--width", "0.7"},
                      {.width = 0.7f, .widthEnable = true}},
        ReferenceCase{"mono", 1, {}, {}},
        ReferenceCase{"block_1", 2, {"--block", "1"}, {}},
        ReferenceCase{"block_17_mono", 1, {"--block", "17"}, {}},
        ReferenceCase{"block_65536", 2, {"--block", "65536"}, {}},
        ReferenceCase{"several_file_chunks", 2, {"--block", "1000"}, {}, false, 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    int format;
    int rate;
    int channels;
    const char* extension;
    friend std::ostream& operator<<(std::ostream& stream, const FormatCase& c) {
        return stream << c.name;
    }
};

class RenderKeepsFormat : public ::testing::TestWithParam<FormatCase> {};

// Without OUTPUT the result goes next to the input as NAME-room.EXT, in the input's
// format and rate, as stereo of the same length.
TEST_P(RenderKeepsFormat, DefaultOutputHasTheInputsFormatRateAndLength) {
    const FormatCase& c = GetParam();
    ScratchFolder folder;
    const std::string input = folder / (std::string("song.") + c.extension);
    const Sound dry = makeSound(c.format, c.rate, c.channels, 0.5);
    writeSound(input, dry);

    const ToolRun run = runTool({input});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string outputPath = folder / (std::string("song-room.") + c.extension);
    EXPECT_TRUE(contains(run.out, "wrote " + outputPath)) << run.out;

    const Sound output = readSound(outputPath);
    EXPECT_EQ(output.format, c.format);
    EXPECT_EQ(output.rate, c.rate);
    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.frames(), dry.frames());
    float wetDifference = 0.0f;
    for (int64_t frame = 0; frame < output.frames(); ++frame)
        wetDifference = std::max(
            wetDifference,
            std::fabs(output.samples[static_cast<size_t>(2 * frame)] -
                      dry.samples[static_cast<size_t>(frame * c.channels)]));
    EXPECT_GT(wetDifference, 0.01f) << "the room is audible";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderKeepsFormat,
    ::testing::Values(
        FormatCase{"wav16_stereo", kWav16, 48000, 2, "wav"},
        FormatCase{"wav16_mono", kWav16, 8000, 1, "wav"},
        FormatCase{"flac24_stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 2, "flac"},
        FormatCase{"aiff16_stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 2, "aiff"},
        FormatCase{"wav_float_mono", kWavFloat, 96000, 1, "wav"},
        FormatCase{"wav16_lowest_rate", kWav16, 4000, 2, "wav"},
        FormatCase{"wav16_highest_rate", kWav16, 192000, 2, "wav"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ContainerCase {
    const char* name;
    int inputFormat;
    std::vector<std::string> options;
    const char* output;
    int expectedFormat;
    const char* stderrPart;  // a note expected on stderr, or ""
    int rate = 44100;
    friend std::ostream& operator<<(std::ostream& stream, const ContainerCase& c) {
        return stream << c.name;
    }
};

class RenderChoosesContainer : public ::testing::TestWithParam<ContainerCase> {};

// The container follows OUTPUT's extension, the sample type the input (or --float); a type
// the container cannot hold is replaced with a note.
TEST_P(RenderChoosesContainer, OutputFormatFollowsNameAndOptions) {
    const ContainerCase& c = GetParam();
    ScratchFolder folder;
    writeSound(folder / "in.wav", makeSound(c.inputFormat, c.rate, 2, 0.2));
    std::vector<std::string> arguments{folder / "in.wav"};
    if (*c.output != '\0') arguments.push_back(folder / c.output);
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.err, c.stderrPart)) << run.err;
    // Without OUTPUT the name ends in the --type given (the second option) or .wav.
    const std::string written =
        *c.output != '\0' ? c.output : c.options.size() == 2 ? "in-room." + c.options[1]
                                                              : "in-room.wav";
    EXPECT_EQ(readSound(folder / written).format, c.expectedFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, RenderChoosesContainer,
    ::testing::Values(
        ContainerCase{"flac_from_extension", kWav16, {}, "out.flac",
                      SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
        ContainerCase{"aiff_from_extension", kWav16, {}, "out.AIFF",
                      SF_FORMAT_AIFF | SF_FORMAT_PCM_16, ""},
        ContainerCase{"float_into_flac_becomes_24_bit", kWavFloat, {}, "out.flac",
                      SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "writing Signed 24 bit PCM"},
        ContainerCase{"float_option_default_name", kWav16, {"--float"}, "", kWavFloat, ""},
        ContainerCase{"float_option_aiff", kWav16, {"--float"}, "out.aiff",
                      SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
        ContainerCase{"opus_from_extension", kWav16, {}, "out.opus",
                      SF_FORMAT_OGG | SF_FORMAT_OPUS, "", 48000},
        ContainerCase{"opus_at_lowest_rate", kWav16, {}, "out.opus",
                      SF_FORMAT_OGG | SF_FORMAT_OPUS, "", 8000},
        ContainerCase{"ogg_is_vorbis", kWav16, {}, "out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                      "writing Vorbis"},
        ContainerCase{"type_names_container", kWav16, {"--type", "flac"}, "out.audio",
                      SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
        ContainerCase{"type_names_default_extension", kWav16, {"--type", "au"}, "",
                      SF_FORMAT_AU | SF_FORMAT_PCM_16, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --float keeps every value the effect produced (no quantization, no clipping).
TEST(RenderTool, FloatOptionKeepsTheEffectsValues) {
    ScratchFolder folder;
    const Sound input = makeSound(kWav16, 44100, 2, 0.5);
    writeSound(folder / "in.wav", input);
    const ToolRun run = runTool({"--float", "--gain", "2", folder / "in.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Sound output = readSound(folder / "in-room.wav");
    EXPECT_EQ(output.format, kWavFloat);
    EXPECT_TRUE(output.samples == renderDirect(readSound(folder / "in.wav"), {.gain = 2.0f}));
}

// With "Virtual room" 0 and gain 1 the effect passes its input through unchanged; the tool
// must then reproduce the file exactly, values beyond full scale included for floats.
TEST(RenderTool, RoomZeroGainOneReproducesAFloatWav) {
    ScratchFolder folder;
    Sound input = makeSound(kWavFloat, 44100, 2, 0.5);
    const float extremes[] = {1.5f, -3.25f, 1.0f, -1.0f, 1e-20f, 0.1f, 7.0f, -0.999f};
    std::copy(std::begin(extremes), std::end(extremes), input.samples.begin() + 1000);
    writeSound(folder / "in.wav", input);
    const ToolRun run = runTool({folder / "in.wav", folder / "out.wav", "--room", "0", "--gain", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Sound output = readSound(folder / "out.wav");
    EXPECT_EQ(output.format, kWavFloat);
    EXPECT_TRUE(output.samples == input.samples);
}

// The same for 16-bit integers: full scale at both ends comes back sample for sample (the
// conversion to integers neither scales by 32767 nor wraps).
TEST(RenderTool, RoomZeroGainOneReproducesA16BitWav) {
    ScratchFolder folder;
    Sound input = makeSound(kWav16, 44100, 2, 0.5);
    const float extremes[] = {1.0f, -1.0f, 32767.0f / 32768.0f, -32767.0f / 32768.0f,
                              1.0f / 32768.0f};
    std::copy(std::begin(extremes), std::end(extremes), input.samples.begin() + 1000);
    writeSound(folder / "in.wav", input);
    const ToolRun run = runTool({folder / "in.wav", folder / "out.wav", "--room", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "no samples clipped")) << run.out;
    const std::vector<int16_t> expected = readShorts(folder / "in.wav");
    EXPECT_TRUE(readShorts(folder / "out.wav") == expected);
    EXPECT_EQ(expected[1000], 32767);  // 1.0 saturates to the largest code
    EXPECT_EQ(expected[1001], -32768);
}

// A loud input at gain 2 with no room: every non-zero sample lies beyond full scale. Each is
// clipped (to the end of its own sign, never wrapped) and counted.
TEST(RenderTool, ClippedSamplesAreSaturatedAndCounted) {
    ScratchFolder folder;
    Sound input;
    input.format = kWav16;
    input.rate = 44100;
    input.channels = 2;
    constexpr int kFrames = 20000;
    int nonZero = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const float x = frame < kFrames / 2 ? ((frame / 50) % 2 ? 0.75f : -0.75f) : 0.0f;
        input.samples.push_back(x);
        input.samples.push_back(-x);
        nonZero += x != 0.0f ? 2 : 0;
    }
    writeSound(folder / "loud.wav", input);
    const ToolRun run =
        runTool({folder / "loud.wav", folder / "out.wav", "--room", "0", "--gain", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.err, std::to_string(nonZero) + " samples clipped")) << run.err;

    const std::vector<int16_t> output = readShorts(folder / "out.wav");
    ASSERT_EQ(output.size(), input.samples.size());
    for (size_t i = 0; i < output.size(); ++i) {
        const int16_t expected =
            input.samples[i] > 0 ? 32767 : input.samples[i] < 0 ? -32768 : 0;
        ASSERT_EQ(output[i], expected) << "sample " << i;
    }
}

// Reports: the speed after a long render, nothing on stderr when it is not a terminal (no
// progress bar), nothing at all with --quiet.
TEST(RenderTool, ReportsSpeedAfterLongRendersOnly) {
    ScratchFolder folder;
    writeSound(folder / "long.wav", makeSound(kWav16, 8000, 1, 10.0));
    writeSound(folder / "short.wav", makeSound(kWav16, 8000, 1, 1.0));

    const ToolRun longRun = runTool({folder / "long.wav"});
    ASSERT_EQ(longRun.exitCode, 0) << longRun.err;
    EXPECT_TRUE(contains(longRun.out, "x realtime")) << longRun.out;
    EXPECT_EQ(longRun.err, "");

    const ToolRun shortRun = runTool({folder / "short.wav"});
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
    EXPECT_FALSE(contains(shortRun.out, "realtime")) << shortRun.out;

    const ToolRun quietRun = runTool({"--quiet", folder / "long.wav", folder / "quiet.wav"});
    EXPECT_EQ(quietRun.exitCode, 0);
    EXPECT_EQ(quietRun.out, "");
    EXPECT_EQ(quietRun.err, "");
    EXPECT_EQ(readSound(folder / "quiet.wav").channels, 2);
}

// With no INPUT the demo goes to corvane-demo.wav in the current folder, and nothing else
// is left there.
TEST(RenderTool, DemoIsWrittenToTheCurrentFolder) {
    ScratchFolder folder;
    const ToolRun run = runTool({}, {.workingFolder = folder.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string demo = folder / "corvane-demo.wav";
    EXPECT_TRUE(contains(run.out, "wrote " + fs::canonical(demo).string())) << run.out;
    EXPECT_EQ(folder.names(), std::set<std::string>{"corvane-demo.wav"});

    const Sound sound = readSound(demo);
    EXPECT_EQ(sound.format, kWav16);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_GE(sound.frames(), 3 * 44100);
    float peak = 0.0f;
    for (const float x : sound.samples) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 1.0f) << "the demo leaves headroom";
}

class RenderWarnsAboutTruncation : public ::testing::TestWithParam<int> {};

// An input shorter than its header says is rendered to its end, with a warning that gives
// the frames found and the frames promised.
TEST_P(RenderWarnsAboutTruncation, WithFramesFoundAndPromised) {
    ScratchFolder folder;
    const std::string whole = folder / "whole";
    writeSound(whole, makeSound(GetParam(), 44100, 2, 2.0));
    const std::string bytes = fileBytes(whole);
    std::ofstream(folder / "cut", std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);

    const ToolRun run = runTool({folder / "cut", folder / "out.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const int64_t found = readSound(folder / "out.wav").frames();
    EXPECT_GT(found, 0);
    EXPECT_LT(found, 88200);
    EXPECT_TRUE(contains(run.err, "ends after " + std::to_string(found) + " frames")) << run.err;
    EXPECT_TRUE(contains(run.err, "promises 88200 frames")) << run.err;

    const ToolRun complete = runTool({whole, folder / "complete.wav"});
    EXPECT_FALSE(contains(complete.err, "warning")) << complete.err;
}

INSTANTIATE_TEST_SUITE_P(Containers, RenderWarnsAboutTruncation,
                         ::testing::Values(kWav16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16),
                         [](const auto& info) {
                             return std::string(info.param == kWav16 ? "wav" : "flac");
                         });

TEST(RenderTool, VersionNamesToolAndLibsndfile) {
    const ToolRun run = runTool({"--version"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("corvane_render 1.", 0), 0u) << run.out;
    EXPECT_TRUE(contains(run.out, "libsndfile")) << run.out;
}

// --help names every option with its range and default, taken from the effect.
TEST(RenderTool, HelpListsEveryOptionWithRangeAndDefault) {
    const ToolRun run = runTool({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const char* const parts[] = {
        "Usage: corvane_render [options] [INPUT [OUTPUT]]",
        "--room AMOUNT", "Virtual room, 0 to 1 (default 0.3)",
        "--gain FACTOR", "Output gain, 0 to 2 (default 1)",
        "--bypass", "--width-enable", "Width enable (jet-audio specific) (default off)",
        "--width AMOUNT", "Width (jet-audio specific), 0 to 1 (default 0)",
        "--block N", "1 to 65536 (default 512)", "--float", "--quiet", "--help",
        "--type TYPE", "--rate HZ", "--channels N", "--bits N", "--dither", "--version",
        "\"-room\"", "corvane-demo.wav"};
    for (const char* part : parts) EXPECT_TRUE(contains(run.out, part)) << part;
}

}  // namespace
}  // namespace corvane::render_test
