#pragma once
// Surround sources (3 to 8 channels) folded to stereo before the room, by the ITU-R BS.775
// downmix: the fronts as they are, centre and surrounds at -3 dB to their sides, the LFE
// left out unless given a gain. The channels' positions come from the file where it names
// them (a WAVE_FORMAT_EXTENSIBLE mask, an AIFF or CAF layout, as libsndfile reports them),
// else from the container's usual order. The fold is scaled so that full scale on every
// channel at once stays within full scale.

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/frame_streams.h"

namespace corvane::render {

enum class DownmixMode { Bs775, Off };

inline constexpr int kMaxDownmixChannels = 8;
// The largest --lfe: the LFE at +12 dB, past the +10 dB of a cinema's LFE channel.
inline constexpr float kMaxLfeGain = 4.0f;

// --downmix's names: "bs775" (also "itu"), "off".
bool parseDownmixMode(const std::string& name, DownmixMode& mode);

// Why an input of `channels` channels cannot be rendered in `mode`; empty when it can.
std::string downmixRefusal(int channels, DownmixMode mode);

// The positions (SF_CHANNEL_MAP_*) of the channels of an open input of libsndfile `format`:
// those the file names, else the container's usual order (Ogg: Vorbis order; the others:
// the WAVE_FORMAT_EXTENSIBLE order that FLAC, WAV and AIFF files use).
std::vector<int> channelPositions(SNDFILE* file, int format, int channels);

// The usual order of `channels` channels in a container of libsndfile `format`.
std::vector<int> defaultChannelPositions(int format, int channels);

struct DownmixMatrix {
    std::vector<float> left;   // one coefficient per input channel, scale included
    std::vector<float> right;
    float scale = 1.0f;        // what the fold was scaled by so that it cannot clip
    std::string layout;        // "5.1"
    std::string error;         // a channel without a position the fold knows
};

// The BS.775 fold for channels at `positions`; `lfeGain` multiplies the LFE (0: left out).
DownmixMatrix bs775Matrix(const std::vector<int>& positions, float lfeGain);

// "ITU-R BS.775 downmix, LFE left out" / "..., LFE at 0.5": the choice in words.
std::string downmixChoice(float lfeGain);

// Reads a surround source and hands on its stereo fold.
class DownmixSource final : public FrameSource {
public:
    DownmixSource(FrameSource& surround, DownmixMatrix matrix);
    int32_t channels() const override { return 2; }
    int64_t read(float* interleaved, int64_t frames) override;

private:
    FrameSource& surround_;
    DownmixMatrix matrix_;
    std::vector<float> buffer_;
};

}  // namespace corvane::render
