// Surround sources folded to stereo before the room: the fold against the ITU-R BS.775
// downmix written out by hand, the channel positions a WAVE_FORMAT_EXTENSIBLE mask names,
// and the scaling that keeps full scale on every channel within full scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "tests/render/render_test_support.h"
#include "tools/render/downmix.h"
#include "tools/render/frame_streams.h"

namespace corvane::render_test {
namespace {

constexpr double kG = 0.70710678118654752;  // -3 dB

// Writes `channels` channels of distinct test signals, each at a third of full scale so
// that the hand-made fold can be compared without clipping.
Sound surroundSound(int format, int channels, double seconds) {
    Sound sound;
    sound.format = format;
    sound.rate = 48000;
    sound.channels = channels;
    const auto frames = static_cast<int64_t>(seconds * sound.rate);
    sound.samples.resize(static_cast<size_t>(frames * channels));
    for (int channel = 0; channel < channels; ++channel) {
        const std::vector<float> mono =
            testSignal(frames, 1, 20u + static_cast<uint32_t>(channel), false);
        for (int64_t frame = 0; frame < frames; ++frame)
            sound.samples[static_cast<size_t>(frame * channels + channel)] =
                mono[static_cast<size_t>(frame)] / 3.0f;
    }
    return sound;
}

// The stereo fold of `surround` with one (left, right) weight per channel, scaled by the
// larger row sum, written out the long way.
Sound foldByHand(const Sound& surround, const std::vector<std::pair<double, double>>& weights) {
    double leftSum = 0.0;
    double rightSum = 0.0;
    for (const auto& [left, right] : weights) {
        leftSum += left;
        rightSum += right;
    }
    const double scale = 1.0 / std::max(leftSum, rightSum);
    Sound stereo;
    stereo.format = kWavFloat;
    stereo.rate = surround.rate;
    stereo.channels = 2;
    for (int64_t frame = 0; frame < surround.frames(); ++frame) {
        double left = 0.0;
        double right = 0.0;
        for (int channel = 0; channel < surround.channels; ++channel) {
            const double x =
                surround.samples[static_cast<size_t>(frame * surround.channels + channel)];
            left += weights[static_cast<size_t>(channel)].first * x;
            right += weights[static_cast<size_t>(channel)].second * x;
        }
        stereo.samples.push_back(static_cast<float>(left * scale));
        stereo.samples.push_back(static_cast<float>(right * scale));
    }
    return stereo;
}

// Writes a WAVE_FORMAT_EXTENSIBLE file whose mask names `positions`.
void writeWithChannelMask(const std::string& path, const Sound& sound,
                          std::vector<int> positions) {
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_command(file, SFC_SET_CHANNEL_MAP_INFO, positions.data(),
               static_cast<int>(positions.size() * sizeof(int)));
    sf_writef_float(file, sound.samples.data(), sound.frames());
    sf_close(file);
}

float largestDifference(const Sound& a, const Sound& b) {
    EXPECT_EQ(a.samples.size(), b.samples.size());
    float largest = 0.0f;
    for (size_t i = 0; i < std::min(a.samples.size(), b.samples.size()); ++i)
        largest = std::max(largest, std::fabs(a.samples[i] - b.samples[i]));
    return largest;
}

// The tool's float render of `input`, and of the hand-made fold, through the same room.
void expectRenderedLikeTheHandFold(const ScratchFolder& folder, const std::string& input,
                                   const Sound& hand, const std::vector<std::string>& options) {
    writeSound(folder / "hand.wav", hand);
    std::vector<std::string> surroundRun{input, folder / "surround-out.wav", "--float"};
    std::vector<std::string> handRun{folder / "hand.wav", folder / "hand-out.wav", "--float"};
    surroundRun.insert(surroundRun.end(), options.begin(), options.end());
    handRun.insert(handRun.end(), options.begin(), options.end());
    const ToolRun surround = runTool(surroundRun);
    ASSERT_EQ(surround.exitCode, 0) << surround.err;
    EXPECT_TRUE(contains(surround.out, "folded to stereo by the ITU-R BS.775 downmix"))
        << surround.out;
    ASSERT_EQ(runTool(handRun).exitCode, 0);
    EXPECT_LT(largestDifference(readSound(folder / "surround-out.wav"),
                                readSound(folder / "hand-out.wav")),
              2e-6f);
}

struct FiveOneCase {
    const char* name;
    std::vector<std::string> options;
    double lfe;  // the LFE's weight in the hand-made fold
    friend std::ostream& operator<<(std::ostream& stream, const FiveOneCase& c) {
        return stream << c.name;
    }
};

class RenderFoldsFiveOne : public ::testing::TestWithParam<FiveOneCase> {};

// A 5.1 WAV without a mask, in the usual order L R C LFE Ls Rs: L + C and Ls at -3 dB, the
// LFE left out unless --lfe gives it a weight.
TEST_P(RenderFoldsFiveOne, AsTheDownmixWrittenOutByHand) {
    ScratchFolder folder;
    const Sound surround = surroundSound(kWavFloat, 6, 0.5);
    writeSound(folder / "film.wav", surround);
    const double lfe = GetParam().lfe;
    const Sound hand =
        foldByHand(surround, {{1, 0}, {0, 1}, {kG, kG}, {lfe, lfe}, {kG, 0}, {0, kG}});
    expectRenderedLikeTheHandFold(folder, folder / "film.wav", hand, GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(Lfe, RenderFoldsFiveOne,
                         ::testing::Values(FiveOneCase{"left_out", {}, 0.0},
                                           FiveOneCase{"at_half", {"--lfe", "0.5"}, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 7.1 WAV whose mask names front left and right of centre where the usual order has the
// side surrounds: the fold follows the mask.
TEST(RenderDownmix, FollowsTheChannelMaskOfA7Point1Wav) {
    ScratchFolder folder;
    const Sound surround = surroundSound(kWavFloat, 8, 0.5);
    writeWithChannelMask(folder / "wide.wav", surround,
                         {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT,
                          SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_LFE,
                          SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT,
                          SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
                          SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER});
    // Left and right of centre: panned between a side and the centre with equal power.
    const double nearSide = std::cos(M_PI / 8);
    const double nearCentre = std::sin(M_PI / 8);
    const Sound hand = foldByHand(surround, {{1, 0}, {0, 1}, {kG, kG}, {0, 0}, {kG, 0}, {0, kG},
                                             {nearSide, nearCentre}, {nearCentre, nearSide}});
    expectRenderedLikeTheHandFold(folder, folder / "wide.wav", hand, {});

    // The usual 7.1 order of the same samples (side surrounds last) folds otherwise.
    writeSound(folder / "usual.wav", surround);
    const Sound usual = foldByHand(surround, {{1, 0}, {0, 1}, {kG, kG}, {0, 0}, {kG, 0}, {0, kG},
                                              {kG, 0}, {0, kG}});
    expectRenderedLikeTheHandFold(folder, folder / "usual.wav", usual, {});
    EXPECT_GT(largestDifference(hand, usual), 0.01f);
}

// Without the fold a surround source is refused as before, naming the channels.
TEST(RenderDownmix, OffRefusesSurround) {
    ScratchFolder folder;
    writeSound(folder / "film.wav", surroundSound(kWav16, 6, 0.1));
    const ToolRun run = runTool({folder / "film.wav", folder / "out.wav", "--downmix", "off"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, "6 channels")) << run.err;
    EXPECT_TRUE(contains(run.err, "--downmix off")) << run.err;
    EXPECT_FALSE(fs::exists(folder / "out.wav"));
}

// Full scale on every channel at once, of either sign, stays within full scale for every
// layout of 3 to 8 channels in both usual orders, whatever the LFE's gain.
TEST(RenderDownmix, FullScaleOnEveryChannelDoesNotClip) {
    for (const int format : {SF_FORMAT_WAV, SF_FORMAT_OGG}) {
        for (int channels = 3; channels <= render::kMaxDownmixChannels; ++channels) {
            for (const float lfe : {0.0f, 1.0f, render::kMaxLfeGain}) {
                const render::DownmixMatrix matrix =
                    render::bs775Matrix(render::defaultChannelPositions(format, channels), lfe);
                ASSERT_EQ(matrix.error, "");
                for (const float sign : {1.0f, -1.0f}) {
                    const std::vector<float> full(static_cast<size_t>(channels), sign);
                    render::MemorySource source(full, channels);
                    render::DownmixSource fold(source, matrix);
                    float stereo[2] = {};
                    ASSERT_EQ(fold.read(stereo, 1), 1);
                    for (const float x : stereo) {
                        EXPECT_LE(std::fabs(x), 1.0f) << channels << " channels, LFE " << lfe;
                        EXPECT_GT(std::fabs(x), 0.9f) << "scaled more than needed";
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace corvane::render_test
