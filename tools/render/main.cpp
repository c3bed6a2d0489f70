// corvane_render: renders an audio file, or the built-in demo, through the headphones effect.
// See renderUsage (render_options.cpp) for the command line.

#include <unistd.h>

#include <algorithm>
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
#include "tools/render/batch_plan.h"
#include "tools/render/batch_run.h"
#include "tools/render/demo_material.h"
#include "tools/render/frame_streams.h"
#include "tools/render/output_file.h"
#include "tools/render/progress_bar.h"
#include "tools/render/render_loop.h"
#include "tools/render/render_options.h"
#include "tools/render/render_steps.h"
#include "tools/render/sound_files.h"
#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

// Renders at least this long count as long: they get a progress bar and a speed report (as
// does every render of a stream, whose length is unknown).
constexpr double kLongRenderSeconds = 10.0;

// Hands the status back so that a caller can report and return in one statement. renderLibrary
// also uses it just to print, ignoring the result.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kToolName, message.c_str());
    return status;
}

std::string channelsText(int channels) {
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : std::to_string(channels) + " channels";
}

// realpath needs the file to exist. When it cannot resolve the path, the path comes back as it was
// given.
std::string absolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Names in /dev and /proc lead to devices and to a process's own files (/dev/stdin may be a
// regular file redirected to the tool): never a folder to put an output in.
bool namesSystemFile(const std::string& path) {
    // Both spellings matter. /dev/stdin may resolve to an ordinary file, so the name as typed must
    // be tested, while a link elsewhere that leads into /dev shows only once resolved. rfind with
    // position 0 matches a prefix only.
    for (const std::string& spelling : {path, absolutePath(path)})
        if (spelling.rfind("/dev/", 0) == 0 || spelling.rfind("/proc/", 0) == 0) return true;
    return false;
}

// What one render reads and where it goes.
struct RenderPlan {
    // Borrowed, like tags below: the caller keeps both alive until renderPlan returns.
    FrameSource* source;
    std::string sourceName;  // for messages about reading
    std::string description; // what is rendered, shown when the output is open
    int64_t totalFrames;     // 0 or less when unknown
    int64_t promisedFrames;  // what the input's header promises; 0 when it cannot
    int sampleRate;
    OutputPlace output;
    int outputFormat;
    const SoundTags* tags;   // the input's, or nullptr
};

// Expects an effect already prepared for the plan's sample rate and the source's channel count.
// The finished file gets its real name only in commit, so a failure before that leaves an existing
// output file untouched.
int renderPlan(EffectInterface& effect, const RenderPlan& plan, const RenderOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    // With the audio on standard output, everything else goes to stderr.
    std::FILE* const report = plan.output.path == kStandardStream ? stderr : stdout;

    // Its destructor discards whatever was not committed, which is how the early returns below get
    // rid of the temporary file.
    RenderOutput output;
    std::string error;
    std::string tagNote;
    if (!openRenderOutput(output, plan.output, plan.outputFormat, plan.sampleRate, plan.tags,
                          tagNote, error))
        return fail(kExitFailure, error);
    const OutputSamples samples = outputSamplesOf(plan.outputFormat);
    if (!options.quiet) {
        for (const std::string& note :
             {tagNote, ditherNote(options, plan.outputFormat), otherNamesNote(plan.output)})
            if (!note.empty()) std::fprintf(stderr, "%s: note: %s\n", kToolName, note.c_str());
        std::fprintf(report, "rendering %s\n", plan.description.c_str());
        // Shows the line before rendering starts, even where the report is buffered because it
        // goes to a pipe or file.
        std::fflush(report);
    }

    // An unknown length makes seconds zero or negative, so longRender has to test lengthKnown
    // first. A stream thus counts as long.
    const bool lengthKnown = plan.totalFrames > 0;
    const double seconds = static_cast<double>(plan.totalFrames) / plan.sampleRate;
    const bool longRender = !lengthKnown || seconds >= kLongRenderSeconds;
    // The bar is drawn on stderr, so it is that descriptor, not stdout, that must be a terminal.
    ProgressBar progress(stderr, plan.totalFrames, plan.sampleRate,
                         longRender && !options.quiet && ::isatty(STDERR_FILENO) == 1);
    const RenderSettings settings = renderSettingsFor(options, samples, &progress);
    RenderOutputSink sink(output);
    const RenderOutcome outcome = renderThroughEffect(effect, *plan.source, sink, settings);

    // Must come before commit, which closes the handle inspected here and would rename a broken
    // render over the old file.
    error = outcomeError(outcome, plan.sourceName, plan.output.shownName, output.handle(),
                         plan.output.kind == OutputPlace::Kind::Stream);
    if (!error.empty()) return fail(kExitFailure, error);
    if (!output.commit(error)) return fail(kExitFailure, error);
    // Read after commit, so the time includes opening and finishing the output.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Taken from the frames that were really rendered, which also gives streams of unknown length
    // a true duration.
    const double rendered = static_cast<double>(outcome.frames) / plan.sampleRate;
    // Warnings come before the quiet check below, so --quiet does not silence them.
    for (const std::string& warning :
         {truncationWarning(plan.sourceName, outcome.frames, plan.promisedFrames,
                            plan.sampleRate),
          clippingWarning(outcome)})
        if (!warning.empty()) std::fprintf(stderr, "%s: warning: %s\n", kToolName, warning.c_str());
    if (options.quiet) return kExitOk;

    // Resolved only now, because a new output does not exist under its final name until commit has
    // renamed it.
    const std::string written = plan.output.path == kStandardStream
                                    ? plan.output.shownName
                                    : absolutePath(plan.output.path);
    std::fprintf(report, "wrote %s (%.1f s, %d Hz stereo, %s)\n", written.c_str(), rendered,
                 plan.sampleRate, describeFormat(plan.outputFormat).c_str());
    // Float samples can hold values beyond full scale, so the line is printed for integer formats
    // only.
    if (!holdsFloatSamples(plan.outputFormat) && outcome.clippedSamples == 0)
        std::fprintf(report, "no samples clipped\n");
    // Goes by the rendered length, so a stream that proved short gets no speed report. 600 s of
    // audio in 12 s prints 50x.
    if (rendered >= kLongRenderSeconds && elapsed > 0.0)
        std::fprintf(report, "rendered %.1f s of audio in %.2f s: %.0fx realtime\n", rendered,
                     elapsed, rendered / elapsed);
    return kExitOk;
}

// Everything that can be refused from the options, the input and the output path is settled before
// renderPlan opens the output, so a refusal here creates no file.
int renderFile(EffectInterface& effect, const RenderOptions& options) {
    SoundFile input;
    std::string error;
    if (!input.openForReading(options.input, options.inputType, options.raw, error))
        return fail(kExitFailure, error);
    const SF_INFO& info = input.info();
    const bool standardInput = options.input == kStandardStream;
    const std::string inputName = standardInput ? "standard input" : "'" + options.input + "'";
    InputChain chain;
    error = chain.setUp(input, options);
    // The effect is prepared for the channels the chain delivers, not for info.channels, which is
    // the count in the file.
    if (error.empty())
        error = prepareEffect(effect, info.samplerate, chain.channels(), options.block);
    if (!error.empty()) return fail(kExitFailure, "cannot render " + inputName + ": " + error);

    // Without OUTPUT the name is derived from the input's path, which makes sense only for a
    // regular file in an ordinary folder. A redirected /dev/stdin can be a regular file, hence the
    // second test.
    if (options.output.empty() && (!input.isRegularFile() || namesSystemFile(options.input)))
        return fail(kExitUsage, "give OUTPUT (or '-' for standard output): a name is made up "
                                "only beside a regular INPUT file, and " + inputName +
                                    (input.isRegularFile() ? " is a system file"
                                                           : " is a stream"));
    const std::string outputPath =
        options.output.empty()
            ? defaultOutputPath(options.input, options.floatOutput, options.outputType)
            : options.output;
    // Compares device and inode, so another spelling of the path or a link to the input is caught
    // as well. An output that does not exist yet cannot match.
    if (!standardInput && outputPath != kStandardStream &&
        namesSameFile(options.input, outputPath))
        return fail(kExitUsage, "OUTPUT '" + outputPath +
                                    "' is the input file; the tool never writes over its input");
    // Only looks at the path and creates nothing, so the format can still be refused afterwards.
    const OutputPlace place = findOutputPlace(outputPath);
    if (!place.error.empty()) return fail(kExitFailure, place.error);
    const OutputFormat format = chooseOutputFormatFor(options, info, place, outputPath);
    if (!format.error.empty()) return fail(kExitUsage, format.error);
    if (!format.note.empty() && !options.quiet)
        std::fprintf(stderr, "%s: note: %s\n", kToolName, format.note.c_str());

    // Lives until the end of this function because the plan below holds a pointer to it.
    const SoundTags tags = readTags(input.handle());
    // A stream's header may hold a placeholder length: only a file's length counts.
    const bool lengthKnown =
        input.isRegularFile() && info.frames > 0 && info.frames != SF_COUNT_MAX;
    const std::string length =
        lengthKnown ? secondsText(info.frames, info.samplerate) : "unknown length";
    char description[256];
    // snprintf cuts text that does not fit. The input's path is added outside this buffer, so a
    // long path is never shortened. The channel count is the file's own, before any fold.
    std::snprintf(description, sizeof description, " (%s, %d Hz %s, %s)", length.c_str(),
                  info.samplerate, channelsText(info.channels).c_str(),
                  describeFormat(info.format).c_str());
    const std::string fold = chain.foldDescription().empty() ? "" : "; " + chain.foldDescription();
    // An unknown length is passed as 0, which renderPlan takes as a long render. The promised
    // length travels separately and serves only the truncation warning.
    return renderPlan(effect,
                      RenderPlan{&chain.source(), inputName,
                                 (standardInput ? "standard input" : options.input) +
                                     description + fold,
                                 lengthKnown ? info.frames : 0, input.promisedFrames(),
                                 info.samplerate, place, format.format, &tags},
                      options);
}

// Takes the same route through renderPlan as a file, with the samples made in memory.
int renderDemo(EffectInterface& effect, const RenderOptions& options) {
    const std::string error =
        prepareEffect(effect, kDemoSampleRate, kDemoChannels, options.block);
    if (!error.empty()) return fail(kExitFailure, "cannot render the demo: " + error);
    const std::vector<float> dry = synthesizeDemo(kDemoSampleRate);
    // MemorySource refers to dry without copying it, so dry must stay alive and unchanged during
    // the render.
    MemorySource source(dry, kDemoChannels);
    char description[128];
    std::snprintf(description, sizeof description,
                  "the built-in demo (%.1f s of clicks, plucked strings and speech-like noise)",
                  kDemoSeconds);
    const OutputPlace place = findOutputPlace(kDemoFileName);
    if (!place.error.empty()) return fail(kExitFailure, place.error);
    const int format =
        SF_FORMAT_WAV | (options.floatOutput ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    // The vector counts single samples: 6 s at 44100 Hz in stereo are 529200 of them, or 264600
    // frames. At 6 s the demo stays below the limit for a progress bar.
    const int64_t frames = static_cast<int64_t>(dry.size()) / kDemoChannels;
    return renderPlan(effect,
                      RenderPlan{&source, "the demo", description, frames, 0, kDemoSampleRate,
                                 place, format, nullptr},
                      options);
}

// The names of the first few of `names`, for a note about many files.
std::string someNames(const std::vector<std::string>& names) {
    constexpr size_t kShown = 5;
    std::string text;
    // With 7 names the first 5 are quoted and " and 2 more" follows; with 5 or fewer there is no
    // such ending.
    for (size_t i = 0; i < std::min(names.size(), kShown); ++i)
        text += (i == 0 ? "'" : ", '") + names[i] + "'";
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

std::string filesText(int64_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// Many INPUTs rendered into --output-dir.
int renderLibrary(const RenderOptions& options) {
    // A usageError or error ends the run before anything is rendered. The entries in failures are
    // reported one by one, and the remaining inputs are still rendered.
    const BatchPlan plan = planBatch(options);
    if (!plan.usageError.empty()) return fail(kExitUsage, plan.usageError);
    if (!plan.error.empty()) return fail(kExitFailure, plan.error);
    for (const std::string& failure : plan.failures) fail(kExitFailure, failure);
    if (!plan.existing.empty() && !options.quiet)
        std::fprintf(stderr, "%s: note: left %s alone that exist already: %s (--overwrite "
                             "renders them again)\n",
                     kToolName, filesText(static_cast<int64_t>(plan.existing.size())).c_str(),
                     someNames(plan.existing).c_str());

    const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
    const BatchSummary summary = runBatch(plan, options, stderr, showProgress);
    // Failures found while planning and while rendering both count towards the exit status.
    const int64_t failed = summary.failed + static_cast<int64_t>(plan.failures.size());
    // Returns before the summary. The message appears even with --quiet, and main then ends the
    // process by the signal.
    if (summary.stopped)
        return fail(kExitFailure, "interrupted after " + filesText(summary.rendered) +
                                      "; their outputs are complete and nothing else was "
                                      "written: run the same command again to go on");
    if (!options.quiet) {
        const double seconds = summary.audioSeconds;
        char audio[64];
        // The unit follows the size: 5400 s prints "1.50 hours", 90 s "1.5 minutes", 45 s "45.0
        // s".
        if (seconds >= 3600.0) std::snprintf(audio, sizeof audio, "%.2f hours", seconds / 3600.0);
        else if (seconds >= 60.0) std::snprintf(audio, sizeof audio, "%.1f minutes", seconds / 60.0);
        else std::snprintf(audio, sizeof audio, "%.1f s", seconds);
        // The line is left open here, so that the speed can be added before the newline below.
        std::printf("rendered %s (%s of audio) in %.1f s", filesText(summary.rendered).c_str(),
                    audio, summary.elapsedSeconds);
        // As for one file: the speed of short renders says little.
        if (summary.elapsedSeconds > 0.0 && seconds >= kLongRenderSeconds)
            std::printf(": %.0fx realtime", seconds / summary.elapsedSeconds);
        std::printf("\n");
        if (!plan.existing.empty())
            std::printf("skipped %s whose output exists\n",
                        filesText(static_cast<int64_t>(plan.existing.size())).c_str());
        if (plan.notAudio > 0)
            std::printf("skipped %s that %s not audio\n", filesText(plan.notAudio).c_str(),
                        plan.notAudio == 1 ? "is" : "are");
        if (summary.folded > 0)
            std::printf("folded %s of surround to stereo: %s\n",
                        filesText(summary.folded).c_str(), downmixChoice(options.lfeGain).c_str());
        if (failed > 0) std::printf("failed %s\n", filesText(failed).c_str());
    }
    // One failed file is enough for a failing status, even though the others were written.
    return failed > 0 ? kExitFailure : kExitOk;
}

int run(int argc, char** argv) {
    // Comes first, so that a stop signal is handled from the start of the run.
    installStopSignals();
    Owned<HeadphonesEffect> effect{HeadphonesEffect::create()};
    if (!effect) return fail(kExitFailure, "not enough memory for the effect");
    EffectControls controls;
    // The parser and the usage text both need the controls, so they are looked up before any
    // option is read.
    if (!controls.findIn(*effect))
        return fail(kExitFailure, "the effect lacks one of its parameters room, gain, "
                                  "wyde_enable, wyde");

    RenderOptions options;
    // Skips argv[0], the program's name.
    const std::string error =
        parseRenderOptions(argc - 1, argv + 1, *effect, controls, options);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kToolName, error.c_str(), kToolName);
        return kExitUsage;
    }
    // Help and version are answered after parsing, so a bad option on the same command line is
    // reported instead.
    if (options.help) {
        std::fputs(renderUsage(*effect, controls).c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::fputs(renderVersion().c_str(), stdout);
        return kExitOk;
    }
    if (options.widthGiven && !options.widthEnable && !options.quiet)
        std::fprintf(stderr, "%s: note: --width has no effect without --width-enable\n",
                     kToolName);
    // Must precede the dispatch: renderDemo and renderFile use this effect as it is set here.
    // renderLibrary is handed only the options.
    applyRenderOptions(options, *effect, controls);
    // An output folder selects the batch whatever the inputs are. Without one, no input means the
    // demo.
    if (!options.outputDir.empty()) return renderLibrary(options);
    return options.input.empty() ? renderDemo(*effect, options) : renderFile(*effect, options);
}

}  // namespace
}  // namespace corvane::render

int main(int argc, char** argv) {
    // The work sits in run so that its locals are destroyed on return. Ending by a signal runs no
    // destructors, so an unfinished output would otherwise keep its temporary file.
    const int status = corvane::render::run(argc, argv);
    // Everything is closed and removed by now; an interrupted render ends by its signal.
    corvane::render::dieByStopSignal();
    return status;
}
