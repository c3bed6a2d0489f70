// corvane_render: renders an audio file, or the built-in demo, through the headphones effect.
// See renderUsage (render_options.cpp) for the command line.

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "effects/headphones_effect.h"
#include "framework/owned.h"
#include "tools/render/demo_material.h"
#include "tools/render/frame_streams.h"
#include "tools/render/output_file.h"
#include "tools/render/progress_bar.h"
#include "tools/render/render_loop.h"
#include "tools/render/render_options.h"
#include "tools/render/sound_files.h"
#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

// Renders at least this long count as long: they get a progress bar and a speed report.
constexpr double kLongRenderSeconds = 10.0;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kToolName, message.c_str());
    return status;
}

std::string channelsText(int channels) {
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : std::to_string(channels) + " channels";
}

std::string absolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// What one render reads and where it goes.
struct RenderPlan {
    FrameSource* source;
    std::string sourceName;  // for messages about reading
    std::string description; // what is rendered, shown when the output is open
    int64_t totalFrames;     // 0 or less when unknown
    int sampleRate;
    std::string outputPath;
    int outputFormat;
};

int renderPlan(EffectInterface& effect, const RenderPlan& plan, const RenderOptions& options) {
    const auto started = std::chrono::steady_clock::now();

    SF_INFO outputInfo{};
    outputInfo.samplerate = plan.sampleRate;
    outputInfo.channels = 2;
    outputInfo.format = plan.outputFormat;
    PendingOutput output;
    std::string error;
    if (!output.open(plan.outputPath, outputInfo, error)) return fail(kExitFailure, error);
    const bool clips = !holdsFloatSamples(plan.outputFormat);
    // Saturate rather than wrap in libsndfile's own conversion as well; with it, full-scale
    // 16-bit input also comes back sample for sample.
    if (clips) sf_command(output.handle(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (!options.quiet) {
        std::printf("rendering %s\n", plan.description.c_str());
        std::fflush(stdout);
    }

    const double seconds = static_cast<double>(plan.totalFrames) / plan.sampleRate;
    const bool longRender = seconds >= kLongRenderSeconds;
    ProgressBar progress(stderr, plan.totalFrames, plan.sampleRate,
                         longRender && !options.quiet && ::isatty(STDERR_FILENO) == 1);
    RenderSettings settings;
    settings.blockFrames = options.block;
    settings.clipAtFullScale = clips;
    settings.progress = &progress;
    PendingOutputSink sink(output);
    const RenderOutcome outcome = renderThroughEffect(effect, *plan.source, sink, settings);

    switch (outcome.status) {
        case RenderOutcome::Status::Finished:
            break;
        case RenderOutcome::Status::ReadFailed:
            return fail(kExitFailure, "cannot read '" + plan.sourceName +
                                          "' after " + std::to_string(outcome.frames) +
                                          " frames; no output written");
        case RenderOutcome::Status::WriteFailed:
            return fail(kExitFailure, "cannot write '" + plan.outputPath + "': " +
                                          sf_strerror(output.handle()) + "; no output written");
        case RenderOutcome::Status::Stopped:
            return fail(kExitFailure, "interrupted; no output written");
        case RenderOutcome::Status::ThreadsUnavailable:
            return fail(kExitFailure, "cannot start the reading and writing threads; "
                                      "no output written");
    }
    if (!output.commit(error)) return fail(kExitFailure, error);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const double rendered = static_cast<double>(outcome.frames) / plan.sampleRate;
    if (outcome.clippedSamples > 0)
        std::fprintf(stderr,
                     "%s: warning: %lld samples clipped at full scale (%.3f%% of the output); "
                     "lower --gain or use --float to keep them\n",
                     kToolName, static_cast<long long>(outcome.clippedSamples),
                     100.0 * static_cast<double>(outcome.clippedSamples) /
                         static_cast<double>(2 * outcome.frames));
    if (options.quiet) return kExitOk;

    std::printf("wrote %s (%.1f s, %d Hz stereo, %s)\n", absolutePath(plan.outputPath).c_str(),
                rendered, plan.sampleRate, describeFormat(plan.outputFormat).c_str());
    if (clips && outcome.clippedSamples == 0) std::printf("no samples clipped\n");
    if (rendered >= kLongRenderSeconds && elapsed > 0.0)
        std::printf("rendered %.1f s of audio in %.2f s: %.0fx realtime\n", rendered, elapsed,
                    rendered / elapsed);
    return kExitOk;
}

int renderFile(EffectInterface& effect, const RenderOptions& options) {
    SoundFile input;
    std::string error;
    if (!input.openForReading(options.input, error)) return fail(kExitFailure, error);
    const SF_INFO& info = input.info();
    error = prepareEffect(effect, info.samplerate, info.channels, options.block);
    if (!error.empty()) return fail(kExitFailure, "cannot render '" + options.input + "': " + error);

    const std::string outputPath =
        options.output.empty() ? defaultOutputPath(options.input, options.floatOutput)
                               : options.output;
    if (namesSameFile(options.input, outputPath))
        return fail(kExitUsage, "OUTPUT '" + outputPath +
                                    "' is the input file; the tool never writes over its input");
    const OutputFormat format =
        chooseOutputFormat(info.format, outputPath, options.floatOutput, info.samplerate);
    if (!format.error.empty()) return fail(kExitUsage, format.error);
    if (!format.note.empty() && !options.quiet)
        std::fprintf(stderr, "%s: note: %s\n", kToolName, format.note.c_str());

    SoundFileSource source(input.handle(), info.channels);
    // libsndfile reports SF_COUNT_MAX when it cannot know the length (a pipe, say).
    const bool lengthKnown = info.frames > 0 && info.frames != SF_COUNT_MAX;
    char length[32] = "unknown length";
    if (lengthKnown)
        std::snprintf(length, sizeof length, "%.1f s",
                      static_cast<double>(info.frames) / info.samplerate);
    char description[256];
    std::snprintf(description, sizeof description, " (%s, %d Hz %s, %s)", length,
                  info.samplerate, channelsText(info.channels).c_str(),
                  describeFormat(info.format).c_str());
    return renderPlan(effect,
                      RenderPlan{&source, options.input, options.input + description,
                                 lengthKnown ? info.frames : 0, info.samplerate, outputPath,
                                 format.format},
                      options);
}

int renderDemo(EffectInterface& effect, const RenderOptions& options) {
    const std::string error =
        prepareEffect(effect, kDemoSampleRate, kDemoChannels, options.block);
    if (!error.empty()) return fail(kExitFailure, "cannot render the demo: " + error);
    const std::vector<float> dry = synthesizeDemo(kDemoSampleRate);
    MemorySource source(dry, kDemoChannels);
    char description[128];
    std::snprintf(description, sizeof description,
                  "the built-in demo (%.1f s of clicks, plucked strings and speech-like noise)",
                  kDemoSeconds);
    const int format =
        SF_FORMAT_WAV | (options.floatOutput ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    return renderPlan(effect,
                      RenderPlan{&source, "the demo", description,
                                 static_cast<int64_t>(dry.size()) / kDemoChannels,
                                 kDemoSampleRate, kDemoFileName, format},
                      options);
}

int run(int argc, char** argv) {
    installStopSignals();
    Owned<HeadphonesEffect> effect{HeadphonesEffect::create()};
    if (!effect) return fail(kExitFailure, "not enough memory for the effect");
    EffectControls controls;
    if (!controls.findIn(*effect))
        return fail(kExitFailure, "the effect lacks one of its parameters room, gain, "
                                  "wyde_enable, wyde");

    RenderOptions options;
    const std::string error =
        parseRenderOptions(argc - 1, argv + 1, *effect, controls, options);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kToolName, error.c_str(), kToolName);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(renderUsage(*effect, controls).c_str(), stdout);
        return kExitOk;
    }
    if (options.widthGiven && !options.widthEnable && !options.quiet)
        std::fprintf(stderr, "%s: note: --width has no effect without --width-enable\n",
                     kToolName);
    applyRenderOptions(options, *effect, controls);
    return options.input.empty() ? renderDemo(*effect, options) : renderFile(*effect, options);
}

}  // namespace
}  // namespace corvane::render

int main(int argc, char** argv) { return corvane::render::run(argc, argv); }
