/*
 * Turns the speaker position of each channel into a pair of left and right gains and uses them to
 * mix a surround source down to stereo. A caller first rules out unsupported channel counts with
 * downmixRefusal, then gets the positions from channelPositions, which falls back to a fixed order
 * when the file names none. bs775Matrix builds one coefficient per channel from those positions,
 * or sets its error and no coefficients. DownmixSource then applies the finished matrix block by
 * block. Channel index is the link throughout: positions, coefficients and interleaved samples
 * must all follow the same order.
 */
#include "tools/render/downmix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace corvane::render {
namespace {

constexpr double kMinus3dB = 0.70710678118654752;  // 1 / sqrt(2): half the power
// A front speaker between left (or right) and centre, panned with equal power at 22.5 degrees.
constexpr double kNearSide = 0.92387953251128674;
// The two gains are the cosine and sine of 22.5 degrees, so their squares add up to 1 (0.854 +
// 0.146) and the speaker keeps its full power when split over two sides.
constexpr double kNearCentre = 0.38268343236508977;

// Unscaled gains of one channel. They stay in double until bs775Matrix has found the common scale,
// and are rounded to float only then.
struct Fold {
    double left;
    double right;
};

// What one speaker position contributes to the left and right of the fold, before scaling;
// false for positions the fold has no place for (ambisonic components, unnamed channels).
bool foldOf(int position, float lfeGain, Fold& fold) {
    // This is 0.5, which on both sides gives 0.25 + 0.25 = 0.5 of the power: as much as a side
    // speaker has at 0.7071 on one side.
    const double half = kMinus3dB * kMinus3dB;
    switch (position) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT: fold = {1.0, 0.0}; return true;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT: fold = {0.0, 1.0}; return true;
        case SF_CHANNEL_MAP_MONO:
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER: fold = {kMinus3dB, kMinus3dB}; return true;
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER: fold = {kNearSide, kNearCentre}; return true;
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER: fold = {kNearCentre, kNearSide}; return true;
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT: fold = {kMinus3dB, 0.0}; return true;
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT: fold = {0.0, kMinus3dB}; return true;
        // One surround (or height) speaker for both sides: -3 dB, shared between them.
        case SF_CHANNEL_MAP_REAR_CENTER:
        case SF_CHANNEL_MAP_TOP_CENTER:
        case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
        case SF_CHANNEL_MAP_TOP_REAR_CENTER: fold = {half, half}; return true;
        // Even at gain 0 the LFE counts as a known position. Its zero coefficients keep the later
        // channels lined up with the samples.
        case SF_CHANNEL_MAP_LFE: fold = {lfeGain, lfeGain}; return true;
        // SF_CHANNEL_MAP_INVALID ends up here too, so a map that names only some of its channels
        // is refused by bs775Matrix.
        default: return false;
    }
}

// The WAVE_FORMAT_EXTENSIBLE orders for the masks of 3 to 8 channels that FLAC and most WAV
// writers use.
const std::vector<int> kWaveOrders[] = {
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_FRONT_CENTER},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_REAR_LEFT,
     SF_CHANNEL_MAP_REAR_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_FRONT_CENTER,
     SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_FRONT_CENTER,
     SF_CHANNEL_MAP_LFE, SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_FRONT_CENTER,
     SF_CHANNEL_MAP_LFE, SF_CHANNEL_MAP_REAR_CENTER, SF_CHANNEL_MAP_SIDE_LEFT,
     SF_CHANNEL_MAP_SIDE_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_FRONT_CENTER,
     SF_CHANNEL_MAP_LFE, SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT,
     SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT},
};

// Vorbis (and Opus) order: the centre between the fronts, the LFE last.
const std::vector<int> kVorbisOrders[] = {
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_REAR_LEFT,
     SF_CHANNEL_MAP_REAR_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT,
     SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT,
     SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_LFE},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT,
     SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT, SF_CHANNEL_MAP_REAR_CENTER,
     SF_CHANNEL_MAP_LFE},
    {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT,
     SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT, SF_CHANNEL_MAP_REAR_LEFT,
     SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_LFE},
};

// %g leaves out trailing zeros, so 0.5 reads "0.5" where std::to_string would give "0.500000".
std::string gainText(float gain) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(gain));
    return text;
}

}  // namespace

// Names match exactly, case included. An unknown name returns false and leaves mode as it was.
bool parseDownmixMode(const std::string& name, DownmixMode& mode) {
    if (name == "bs775" || name == "itu") mode = DownmixMode::Bs775;
    else if (name == "off") mode = DownmixMode::Off;
    else return false;
    return true;
}

// The order of the checks picks the message. Mono and stereo pass in either mode, and with the
// downmix off 10 channels are refused because of the mode, not because of the limit of 8.
std::string downmixRefusal(int channels, DownmixMode mode) {
    if (channels >= 1 && channels <= 2) return {};
    const std::string has = "the input has " + std::to_string(channels) + " channels; ";
    if (channels < 1) return has + "the effect takes mono or stereo input";
    if (mode == DownmixMode::Off)
        return has + "with --downmix off the effect takes mono or stereo input (at most 2 "
                     "channels)";
    if (channels > kMaxDownmixChannels)
        return has + "the tool folds at most 8 channels (7.1) to stereo";
    return {};
}

std::vector<int> defaultChannelPositions(int format, int channels) {
    if (channels < 3 || channels > kMaxDownmixChannels) return {};
    // The mask leaves only the container bits, so the codec inside the Ogg file makes no
    // difference.
    const bool vorbisOrder = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
    return (vorbisOrder ? kVorbisOrders : kWaveOrders)[channels - 3];
}

// A negative count is clamped to 0 before the cast, which would otherwise ask for a huge vector.
// Without a file, or when libsndfile has no map, the result is the default order.
std::vector<int> channelPositions(SNDFILE* file, int format, int channels) {
    std::vector<int> named(static_cast<size_t>(std::max(channels, 0)), SF_CHANNEL_MAP_INVALID);
    const bool known =
        file != nullptr && channels > 0 &&
        sf_command(file, SFC_GET_CHANNEL_MAP_INFO, named.data(),
                   static_cast<int>(named.size() * sizeof(int))) == SF_TRUE;
    // A map of nothing but unnamed channels names none.
    if (known && std::any_of(named.begin(), named.end(),
                             [](int position) { return position != SF_CHANNEL_MAP_INVALID; }))
        return named;
    return defaultChannelPositions(format, channels);
}

// Works in two passes, because the scale depends on the sum over all channels and no coefficient
// can be final before the last one is known.
DownmixMatrix bs775Matrix(const std::vector<int>& positions, float lfeGain) {
    DownmixMatrix matrix;
    std::vector<Fold> folds;
    int lfe = 0;
    for (size_t channel = 0; channel < positions.size(); ++channel) {
        Fold fold{};
        if (!foldOf(positions[channel], lfeGain, fold)) {
            // Channels are numbered from 1 in the message. The early return leaves left and right
            // empty, so callers must look at error before using the matrix.
            matrix.error = "channel " + std::to_string(channel + 1) +
                           " has no speaker position the stereo fold knows (" +
                           (positions[channel] >= SF_CHANNEL_MAP_AMBISONIC_B_W
                                ? std::string("an ambisonic component")
                                : std::string("the file names none")) +
                           ")";
            return matrix;
        }
        if (positions[channel] == SF_CHANNEL_MAP_LFE) ++lfe;
        folds.push_back(fold);
    }
    // Full scale on every channel, all of one sign, sums to the larger of the two rows.
    double leftSum = 0.0;
    double rightSum = 0.0;
    for (const Fold& fold : folds) {
        leftSum += std::fabs(fold.left);
        rightSum += std::fabs(fold.right);
    }
    // The 1.0 in the maximum means the fold is only ever turned down. For 5.1 without LFE each row
    // sums to 1 + 0.7071 + 0.7071 = 2.414, so the scale is 0.414: fronts get 0.414, centre and
    // surrounds 0.293.
    const double scale = 1.0 / std::max({1.0, leftSum, rightSum});
    for (const Fold& fold : folds) {
        matrix.left.push_back(static_cast<float>(fold.left * scale));
        matrix.right.push_back(static_cast<float>(fold.right * scale));
    }
    matrix.scale = static_cast<float>(scale);
    // Counts the LFE even if its gain is 0, since this describes the input: 6 positions with one
    // LFE give "5.1", 4 without give "4.0".
    matrix.layout = std::to_string(static_cast<int>(positions.size()) - lfe) + "." +
                    std::to_string(lfe);
    return matrix;
}

std::string downmixChoice(float lfeGain) {
    return std::string("ITU-R BS.775 downmix, LFE ") +
           (lfeGain == 0.0f ? "left out" : "at " + gainText(lfeGain));
}

// Only a reference to the surround source is kept, so it must outlive this object. The matrix
// needs one coefficient pair for each of its channels; read does not check this.
DownmixSource::DownmixSource(FrameSource& surround, DownmixMatrix matrix)
    : surround_(surround), matrix_(std::move(matrix)) {}

// The output needs room for 2 * frames samples, while the wider input goes through buffer_, which
// keeps its memory between calls. A result of 0 or -1 skips the loop and is passed on, so end and
// error reach the caller unchanged.
int64_t DownmixSource::read(float* interleaved, int64_t frames) {
    const int32_t channels = surround_.channels();
    buffer_.resize(static_cast<size_t>(frames * channels));
    const int64_t got = surround_.read(buffer_.data(), frames);
    for (int64_t frame = 0; frame < got; ++frame) {
        const float* in = buffer_.data() + frame * channels;
        float left = 0.0f;
        float right = 0.0f;
        for (int32_t channel = 0; channel < channels; ++channel) {
            left += matrix_.left[static_cast<size_t>(channel)] * in[channel];
            right += matrix_.right[static_cast<size_t>(channel)] * in[channel];
        }
        interleaved[2 * frame] = left;
        interleaved[2 * frame + 1] = right;
    }
    return got;
}

}  // namespace corvane::render
