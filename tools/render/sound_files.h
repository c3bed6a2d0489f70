#pragma once
// libsndfile helpers of the render tool: the open input file, the choice of the output's
// format and name, and readable format names.

#include <sndfile.h>

#include <string>

namespace corvane::render {

// An open libsndfile handle, closed with the object.
class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile() { close(); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Opens `path` for reading. On failure returns false and sets `error` to a message that
    // names the file.
    bool openForReading(const std::string& path, std::string& error);

    SNDFILE* handle() const { return handle_; }
    const SF_INFO& info() const { return info_; }
    void close();

private:
    SNDFILE* handle_ = nullptr;
    SF_INFO info_{};
};

// True for the subtypes that store floating-point samples (no clipping needed).
bool holdsFloatSamples(int format);

// "WAV (Microsoft), Signed 16 bit PCM".
std::string describeFormat(int format);

// OUTPUT when none is given: INPUT's name with the suffix before its extension, in INPUT's
// folder; with float output the extension becomes .wav.
std::string defaultOutputPath(const std::string& input, bool floatOutput);

struct OutputFormat {
    int format = 0;      // the libsndfile format word; 0 when error is set
    std::string note;    // set when the input's sample type had to be replaced
    std::string error;   // set when no format fits
};

// The output's format for a stereo file at `sampleRate`: the container from OUTPUT's
// extension (the input's when there is none), the input's sample type, or float samples
// when asked for.
OutputFormat chooseOutputFormat(int inputFormat, const std::string& outputPath,
                                bool floatOutput, int sampleRate);

}  // namespace corvane::render
