#pragma once
// Where the render loop gets its interleaved frames from (a sound file, or memory for the
// built-in demo) and where it puts them (see RenderOutputSink in output_file.h).

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace corvane::render {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual int32_t channels() const = 0;
    // Reads up to `frames` interleaved frames: the number read, 0 at the end, -1 on error.
    virtual int64_t read(float* interleaved, int64_t frames) = 0;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Writes interleaved stereo frames; false on error.
    virtual bool write(const float* interleaved, int64_t frames) = 0;
    // The same for integer outputs: left-justified 32-bit samples (see SampleQuantizer).
    virtual bool writeIntegers(const int32_t* interleaved, int64_t frames) = 0;
};

class SoundFileSource final : public FrameSource {
public:
    // inputFailed, when given, tells whether the bytes under the file stopped because of an
    // error: libsndfile takes a virtual reader's short read as the end of the input, so a
    // stream that fails would otherwise look complete.
    SoundFileSource(SNDFILE* file, int32_t channels, std::function<bool()> inputFailed = {})
        : file_(file), channels_(channels), inputFailed_(std::move(inputFailed)) {}
    int32_t channels() const override { return channels_; }
    int64_t read(float* interleaved, int64_t frames) override {
        const sf_count_t count = sf_readf_float(file_, interleaved, frames);
        if (count == 0 && (sf_error(file_) != SF_ERR_NO_ERROR || (inputFailed_ && inputFailed_())))
            return -1;
        return count;
    }

private:
    SNDFILE* file_;
    int32_t channels_;
    std::function<bool()> inputFailed_;
};

class MemorySource final : public FrameSource {
public:
    MemorySource(const std::vector<float>& samples, int32_t channels)
        : samples_(samples), channels_(channels) {}
    int32_t channels() const override { return channels_; }
    int64_t read(float* interleaved, int64_t frames) override {
        const int64_t total = static_cast<int64_t>(samples_.size()) / channels_;
        const int64_t count = std::min(frames, total - next_);
        std::memcpy(interleaved, samples_.data() + next_ * channels_,
                    static_cast<size_t>(count * channels_) * sizeof(float));
        next_ += count;
        return count;
    }

private:
    const std::vector<float>& samples_;
    int32_t channels_;
    int64_t next_ = 0;
};

}  // namespace corvane::render
