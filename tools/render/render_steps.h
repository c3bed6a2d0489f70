#pragma once
// The steps every render of a file takes, whether the tool renders one file or a whole
// library: the output opened with its tags and clipping set, the render loop's settings, and
// what to tell the user when the render did not finish.

#include <sndfile.h>

#include <string>

#include "tools/render/output_file.h"
#include "tools/render/render_loop.h"
#include "tools/render/render_options.h"
#include "tools/render/sound_tags.h"

namespace corvane::render {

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

// The loop's settings for the options and the output's samples.
RenderSettings renderSettingsFor(const RenderOptions& options, const OutputSamples& samples,
                                 ProgressReport* progress);

// Why a render that did not finish failed, ending in what became of the output; empty for
// a finished one.
std::string outcomeError(const RenderOutcome& outcome, const std::string& sourceName,
                         const std::string& outputName, SNDFILE* output, bool streamed);

}  // namespace corvane::render
