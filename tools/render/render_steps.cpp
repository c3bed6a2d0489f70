/*
 * Holds the steps around a render: building the source chain, choosing and opening the output,
 * filling the loop's settings, and wording notes, warnings and errors. An input goes through
 * InputChain::setUp, which puts a stereo fold over the file when it has more than two channels.
 * The output format then decides through outputSamplesOf who quantizes or clips, and
 * openRenderOutput, ditherNote and renderSettingsFor all depend on that answer. The text functions
 * return an empty string when there is nothing to say.
 */
#include "tools/render/render_steps.h"

#include <cstdio>

#include "tools/render/sound_files.h"

namespace corvane::render {

std::string InputChain::setUp(SoundFile& input, const RenderOptions& options) {
    const SF_INFO& info = input.info();
    // The callback keeps a reference to `input`, so the SoundFile must outlive this chain.
    file_ = std::make_unique<SoundFileSource>(input.handle(), info.channels,
                                              [&input] { return input.streamFailed(); });
    // Cleared before any return, so that setting up a mono or stereo input after a surround one
    // does not keep the earlier fold.
    downmix_.reset();
    foldDescription_.clear();
    std::string error = downmixRefusal(info.channels, options.downmix);
    // One exit for two cases: a refusal returns its message, while mono and stereo return an empty
    // text and go on without a fold.
    if (!error.empty() || info.channels <= 2) return error;
    DownmixMatrix matrix = bs775Matrix(channelPositions(input.handle(), info.format,
                                                        info.channels),
                                       options.lfeGain);
    if (!matrix.error.empty()) return matrix.error;
    // Reads matrix.layout while it is still there; the next statement moves the matrix away.
    foldDescription_ = matrix.layout + " folded to stereo by the " + downmixChoice(options.lfeGain);
    downmix_ = std::make_unique<DownmixSource>(*file_, std::move(matrix));
    return {};
}

OutputFormat chooseOutputFormatFor(const RenderOptions& options, const SF_INFO& info,
                                   const OutputPlace& place, const std::string& outputPath) {
    OutputRequest request;
    request.inputFormat = info.format;
    request.outputPath = outputPath;
    request.outputType = options.outputType;
    request.floatOutput = options.floatOutput;
    request.sampleRate = info.samplerate;
    request.streamed = place.kind == OutputPlace::Kind::Stream;
    return chooseOutputFormat(request);
}

// Three outcomes: linear PCM gives its bit count and no float clipping, a float format gives 0 and
// none, and a companded or lossy one gives 0 with clipping, since its coder has no room beyond
// full scale.
OutputSamples outputSamplesOf(int format) {
    OutputSamples samples;
    samples.integerBits = integerSampleBits(format);
    samples.clipsFloats = samples.integerBits == 0 && !holdsFloatSamples(format);
    return samples;
}

bool openRenderOutput(RenderOutput& output, const OutputPlace& place, int format,
                      int sampleRate, const SoundTags* tags, std::string& tagNote,
                      std::string& error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    // Mono is rendered to stereo and wider sources are folded, so outputs have two channels
    // whatever the input had.
    info.channels = 2;
    info.format = format;
    // A WAV to a pipe is the tool's own header before headerless samples: the text goes into
    // that header.
    const bool ownWavHeader = place.kind == OutputPlace::Kind::Stream &&
                              (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    std::vector<WavInfoField> wavInfo;
    TagsWritten written;
    // These fields must exist before open(), which takes them for the header; other containers get
    // their tags through the handle, which exists only afterwards.
    if (tags != nullptr && ownWavHeader) wavInfo = wavInfoFields(*tags, versionLine(), written);
    if (!output.open(place, info, error, wavInfo)) return false;
    // Makes libsndfile limit floats beyond full scale when converting them, where plain conversion
    // could wrap to the opposite sign.
    if (outputSamplesOf(format).clipsFloats)
        sf_command(output.handle(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (tags != nullptr && !ownWavHeader)
        written = writeTags(output.handle(), format, *tags, versionLine(),
                            containerShortName(format));
    tagNote = written.note;
    return true;
}

std::string ditherNote(const RenderOptions& options, int format) {
    if (!options.dither || outputSamplesOf(format).integerBits != 0) return {};
    return "--dither applies to integer samples only; " + describeFormat(format) + " has none";
}

std::string otherNamesNote(const OutputPlace& place) {
    if (place.otherNames == 0) return {};
    return place.shownName + " has " + std::to_string(place.otherNames) +
           " other name(s) (hard links); they keep the old content";
}

RenderSettings renderSettingsFor(const RenderOptions& options, const OutputSamples& samples,
                                 ProgressReport* progress) {
    RenderSettings settings;
    settings.blockFrames = options.block;
    settings.integerBits = samples.integerBits;
    settings.dither = options.dither;
    settings.ditherSeed = options.ditherSeed;
    settings.clipAtFullScale = samples.clipsFloats;
    settings.progress = progress;
    return settings;
}

std::string outcomeError(const RenderOutcome& outcome, const std::string& sourceName,
                         const std::string& outputName, SNDFILE* output, bool streamed) {
    const std::string lost = streamed ? "the output is incomplete" : "no output written";
    switch (outcome.status) {
        case RenderOutcome::Status::Finished:
            return {};
        case RenderOutcome::Status::ReadFailed:
            return "cannot read " + sourceName + " after " + std::to_string(outcome.frames) +
                   " frames; " + lost;
        case RenderOutcome::Status::WriteFailed:
            // sf_strerror reads the error from the handle, so `output` must still be open when
            // this runs.
            return "cannot write " + outputName + ": " + sf_strerror(output) + "; " + lost;
        case RenderOutcome::Status::Stopped:
            return "interrupted; " + lost;
        case RenderOutcome::Status::ThreadsUnavailable:
            return "cannot start the reading and writing threads; " + lost;
    }
    return {};
}

std::string secondsText(int64_t frames, int sampleRate) {
    char text[32];
    // The cast avoids whole-number division: 66150 frames at 44100 Hz give "1.5 s", not 1.0.
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(frames) / sampleRate);
    return text;
}

std::string truncationWarning(const std::string& sourceName, int64_t frames,
                              int64_t promisedFrames, int sampleRate) {
    // A header that promises fewer frames than were read, or none, gives no warning.
    if (promisedFrames <= frames) return {};
    return sourceName + " ends after " + std::to_string(frames) + " frames (" +
           secondsText(frames, sampleRate) + ") but its header promises " +
           std::to_string(promisedFrames) + " frames (" +
           secondsText(promisedFrames, sampleRate) + "); rendered what is there";
}

std::string clippingWarning(const RenderOutcome& outcome) {
    if (outcome.clippedSamples <= 0) return {};
    char share[32];
    // Two output channels make 2 * frames samples: 480 clipped in 48000 frames is 480 of 96000,
    // shown as "0.500%".
    std::snprintf(share, sizeof share, "%.3f%%",
                  100.0 * static_cast<double>(outcome.clippedSamples) /
                      static_cast<double>(2 * outcome.frames));
    return std::to_string(outcome.clippedSamples) + " samples clipped at full scale (" + share +
           " of the output); lower --gain or use --float to keep them";
}

}  // namespace corvane::render
