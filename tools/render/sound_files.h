#pragma once
// libsndfile helpers of the render tool: the open input (a file, or a stream such as standard
// input or a pipe), the choice of the output's format and name, and readable format names.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/render/render_options.h"

namespace corvane::render {

class StreamInput;

// An open libsndfile handle on the input, closed with the object.
class SoundFile {
public:
    SoundFile();
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Opens `path` for reading: "-" is standard input; a FIFO, a device or a socket is read
    // as a stream from start to end. `type` "raw" reads headerless PCM laid out as `raw`
    // says; with no type, libsndfile recognizes the format by its header. On failure returns
    // false and sets `error` to a message that names the input.
    bool openForReading(const std::string& path, const std::string& type, const RawLayout& raw,
                        std::string& error);

    SNDFILE* handle() const { return handle_; }
    const SF_INFO& info() const { return info_; }
    // True for a regular file; false for a stream, which is read in one pass.
    bool isRegularFile() const { return regularFile_; }
    // The frames the input says it holds, 0 when it cannot know: a stream's header may hold a
    // placeholder (writers that cannot seek back put the largest size there). For a WAV file
    // this is what its header promises even when the file is shorter.
    int64_t promisedFrames() const { return promisedFrames_; }
    // True once reading a stream failed (an I/O error, not its end); a file's errors
    // libsndfile reports itself.
    bool streamFailed() const;
    void close();

private:
    SNDFILE* handle_ = nullptr;
    SF_INFO info_{};
    bool regularFile_ = false;
    int64_t promisedFrames_ = 0;
    std::unique_ptr<StreamInput> stream_;
};

// True for the subtypes that store floating-point samples (no clipping needed).
bool holdsFloatSamples(int format);

// Bits per sample of a linear integer subtype (PCM, and FLAC or ALAC of PCM), 0 for float,
// companded and compressed subtypes, which libsndfile converts itself.
int integerSampleBits(int format);

// "WAV (Microsoft), Signed 16 bit PCM".
std::string describeFormat(int format);

std::string lowercase(std::string_view text);

// The names --type takes (also the extensions the tool maps itself), and their list for
// messages.
bool isKnownType(std::string_view name);
std::string knownTypeList();

// OUTPUT when none is given: INPUT's name with the suffix before its extension, in INPUT's
// folder; with float output the extension becomes .wav, with an output type its extension.
std::string defaultOutputPath(const std::string& input, bool floatOutput,
                              const std::string& outputType);

// INPUT's name with `suffix` before its extension, the extension changed as for
// defaultOutputPath.
std::string outputNameFor(const std::string& input, const std::string& suffix,
                          bool floatOutput, const std::string& outputType);

// True when the name ends in an extension of a container libsndfile reads (".flac", ".wav",
// ".ogg"...): a file of that name that cannot be opened is damaged rather than not audio.
bool hasAudioExtension(const std::string& path);

struct OutputRequest {
    int inputFormat = 0;
    std::string outputPath;
    std::string outputType;  // --type for OUTPUT; empty: from the extension
    bool floatOutput = false;
    int sampleRate = 0;
    bool streamed = false;  // written in one pass to a pipe or device, never seeked back
};

struct OutputFormat {
    int format = 0;      // the libsndfile format word; 0 when error is set
    std::string note;    // set when the input's sample type had to be replaced
    std::string error;   // set when no format fits
};

// The output's format for a stereo file: the container from --type or OUTPUT's extension (the
// input's when there is neither), the input's sample type, or float samples when asked for.
// A streamed output gets only containers that need no seeking back.
OutputFormat chooseOutputFormat(const OutputRequest& request);

}  // namespace corvane::render
