#pragma once
// The steps every render of a file takes, whether the tool renders one file or a whole
// library: the output opened with its tags and clipping set, the render loop's settings, and
// what to tell the user when the render did not finish.

#include <sndfile.h>

#include <memory>
#include <string>

#include "tools/render/downmix.h"
#include "tools/render/frame_streams.h"
#include "tools/render/output_file.h"
#include "tools/render/render_loop.h"
#include "tools/render/render_options.h"
#include "tools/render/sound_files.h"
#include "tools/render/sound_tags.h"

namespace corvane::render {

// The open input as the effect takes it: mono and stereo as they are, surround folded to
// stereo (see downmix.h).
class InputChain {
public:
    // Empty on success, else why the input cannot be rendered.
    std::string setUp(SoundFile& input, const RenderOptions& options);
    FrameSource& source() { return downmix_ ? static_cast<FrameSource&>(*downmix_) : *file_; }
    int channels() { return source().channels(); }
    // "5.1 folded to stereo by the ITU-R BS.775 downmix, LFE left out"; empty without a fold.
    const std::string& foldDescription() const { return foldDescription_; }

private:
    std::unique_ptr<SoundFileSource> file_;
    std::unique_ptr<DownmixSource> downmix_;
    std::string foldDescription_;
};

// The output's format (see chooseOutputFormat) for an input of `info` going to `place`,
// named `outputPath`, as the options ask.
OutputFormat chooseOutputFormatFor(const RenderOptions& options, const SF_INFO& info,
                                   const OutputPlace& place, const std::string& outputPath);

// What the render loop needs to know about the output's samples.
struct OutputSamples {
    int integerBits = 0;       // linear integer samples of this many bits; 0 for the rest
    bool clipsFloats = false;  // companded and lossy types: the floats are clipped first
};
OutputSamples outputSamplesOf(int format);

// Opens `output` at `place` as a stereo file of `format` at `sampleRate`, with the input's
// `tags` (nullptr: none) and libsndfile's clipping where it converts floats itself. `tagNote`
// gets the note naming the tags the container cannot keep, or stays empty.
bool openRenderOutput(RenderOutput& output, const OutputPlace& place, int format,
                      int sampleRate, const SoundTags* tags, std::string& tagNote,
                      std::string& error);

// The notes on an open output, empty when there is nothing to say: --dither asked for on
// samples that are not integers, an output file with other names (hard links).
std::string ditherNote(const RenderOptions& options, int format);
std::string otherNamesNote(const OutputPlace& place);

// The loop's settings for the options and the output's samples.
RenderSettings renderSettingsFor(const RenderOptions& options, const OutputSamples& samples,
                                 ProgressReport* progress);

// Why a render that did not finish failed, ending in what became of the output; empty for
// a finished one.
std::string outcomeError(const RenderOutcome& outcome, const std::string& sourceName,
                         const std::string& outputName, SNDFILE* output, bool streamed);

// "1.5 s".
std::string secondsText(int64_t frames, int sampleRate);

// The warnings after a finished render, empty when there is nothing to warn of: an input
// shorter than its header promises, samples clipped at full scale.
std::string truncationWarning(const std::string& sourceName, int64_t frames,
                              int64_t promisedFrames, int sampleRate);
std::string clippingWarning(const RenderOutcome& outcome);

}  // namespace corvane::render
