/*
 * Renders the planned items on several threads, the calling thread among them. The workers draw
 * item numbers from one atomic counter, and renderItem takes an item from opening its input to
 * committing its output, with reader, effect and writer local to that call. What the workers share
 * is the console, which serializes messages and the progress bar under its own mutex, and the
 * run's totals under another. Failures are turned into a message and a count, so a worker moves on
 * to its next item; a stop request makes it return. The summary is completed after all threads
 * have joined.
 */
#include "tools/render/batch_run.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "effects/headphones_effect.h"
#include "framework/owned.h"
#include "tools/render/output_file.h"
#include "tools/render/progress_bar.h"
#include "tools/render/render_loop.h"
#include "tools/render/render_steps.h"
#include "tools/render/sound_files.h"
#include "tools/render/sound_tags.h"
#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// The run's one stream of messages and its progress bar, shared by the workers: a message
// first erases the bar, which is drawn again after it.
class BatchConsole {
public:
    // running_ gets one slot per worker, so worker numbers must lie in 0 to workers - 1.
    BatchConsole(std::FILE* stream, bool showProgress, bool quiet, int workers, int64_t files,
                 double seconds)
        : stream_(stream),
          showProgress_(showProgress),
          quiet_(quiet),
          running_(static_cast<size_t>(workers), 0.0),
          files_(files),
          seconds_(seconds),
          started_(Clock::now()) {}

    // Erasing, printing and redrawing happen under one lock, so lines from two workers cannot mix.
    // The mutex is not recursive: a caller must not hold guard_.
    void say(const char* kind, const std::string& text) {
        const std::lock_guard lock(guard_);
        eraseBar();
        std::fprintf(stream_, "%s: %s%s\n", kToolName, kind, text.c_str());
        drawBar(true);
    }

    // Notes (none with --quiet); those that would be the same for many files are given once.
    void note(const std::string& text) {
        if (!quiet_) say("note: ", text);
    }
    void noteOnce(const std::string& text) {
        if (quiet_) return;
        {
            // Inserting and testing in one locked step lets a single worker win for a given text.
            // The lock ends with this block because say takes the same mutex.
            const std::lock_guard lock(guard_);
            if (!notesGiven_.insert(text).second) return;
        }
        say("note: ", text);
    }

    // seconds is the position in the worker's current file, not an increment, so it replaces the
    // slot's value.
    void fileAt(int worker, double seconds) {
        const std::lock_guard lock(guard_);
        running_[static_cast<size_t>(worker)] = seconds;
        drawBar(false);
    }

    // The slot is cleared and the length added under the same lock; a bar drawn between the two
    // would count the file twice or not at all. Failed files come through here too, so the file
    // count still reaches the total.
    void fileEnded(int worker, double seconds) {
        const std::lock_guard lock(guard_);
        running_[static_cast<size_t>(worker)] = 0.0;
        finishedSeconds_ += seconds;
        ++filesDone_;
        drawBar(true);
    }

    void finish() {
        const std::lock_guard lock(guard_);
        eraseBar();
    }

private:
    // Expects guard_ to be held, as drawBar does. The carriage return goes to the start of the
    // line and the escape sequence clears to its end.
    void eraseBar() {
        if (!drawn_) return;
        std::fprintf(stream_, "\r\033[K");
        drawn_ = false;
    }

    // now skips the rate limit, for changes that must show at once. Otherwise a bar on screen is
    // redrawn at most once per kRedrawInterval, however many workers report.
    void drawBar(bool now) {
        // Even without a bar the stream is flushed, so messages appear as they happen.
        if (!showProgress_) {
            std::fflush(stream_);
            return;
        }
        const Clock::time_point time = Clock::now();
        if (!now && drawn_ && time - lastDraw_ < kRedrawInterval) return;
        lastDraw_ = time;
        // Progress is the finished files plus the part done of the current ones: 120 seconds
        // finished and workers at 30 and 15 give 165.
        double done = finishedSeconds_;
        for (const double seconds : running_) done += seconds;
        const double elapsed = std::chrono::duration<double>(time - started_).count();
        std::fprintf(stream_, "\r%s\033[K",
                     batchProgressLine(filesDone_, files_, done, seconds_, elapsed).c_str());
        std::fflush(stream_);
        drawn_ = true;
    }

    std::mutex guard_;
    std::FILE* stream_;
    const bool showProgress_;
    const bool quiet_;
    std::vector<double> running_;  // seconds rendered of each worker's current file
    const int64_t files_;
    const double seconds_;
    int64_t filesDone_ = 0;
    double finishedSeconds_ = 0.0;
    std::set<std::string> notesGiven_;
    const Clock::time_point started_;
    Clock::time_point lastDraw_{};
    bool drawn_ = false;
};

// One file's render loop reporting into the run's bar.
class FileProgress final : public ProgressReport {
public:
    FileProgress(BatchConsole& console, int worker, int sampleRate)
        : console_(console), worker_(worker), sampleRate_(sampleRate) {}
    // framesDone counts from the start of the file: 88200 frames at 44100 Hz put the worker at 2
    // seconds.
    void update(int64_t framesDone) override {
        console_.fileAt(worker_, static_cast<double>(framesDone) / sampleRate_);
    }
    // Empty because the bar belongs to the whole run; runBatch clears it after the last worker
    // ends.
    void finish() override {}

private:
    BatchConsole& console_;
    const int worker_;
    const double sampleRate_;
};

struct ItemOutcome {
    enum class Status { Rendered, Failed, Stopped };
    // Failed is the default, so the empty outcome returned by failed() already means failure.
    Status status = Status::Failed;
    bool folded = false;
    double seconds = 0.0;
};

// The folder of a tree's output, made as its first file is rendered (so that a tree of
// files that all fail leaves no empty folders). Renders of files in one folder make it at
// the same time: one at a time.
std::string makeFolderFor(const std::string& output) {
    // Static, so all workers share this one lock. A folder that already exists is no error for
    // create_directories, so later files in it pass straight through.
    static std::mutex guard;
    const std::lock_guard lock(guard);
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    return error ? "cannot make the folder '" + folder.string() + "': " + error.message() : "";
}

ItemOutcome failed(BatchConsole& console, const std::string& error) {
    console.say("", error);
    return {};
}

// The same render as for one INPUT and OUTPUT, with an effect of its own, messages to the
// run's console.
ItemOutcome renderItem(const BatchItem& item, const RenderOptions& options, int worker,
                       BatchConsole& console) {
    const std::string shown = "'" + item.input + "'";
    SoundFile input;
    std::string error;
    if (!input.openForReading(item.input, options.inputType, options.raw, error))
        return failed(console, error);
    const SF_INFO& info = input.info();

    Owned<HeadphonesEffect> effect{HeadphonesEffect::create()};
    EffectControls controls;
    if (!effect || !controls.findIn(*effect))
        return failed(console, "cannot render " + shown + ": not enough memory for the effect");
    applyRenderOptions(options, *effect, controls);
    InputChain chain;
    error = chain.setUp(input, options);
    // The steps are chained through error: the effect is prepared with the channel count that the
    // chain has after setUp, and not at all when setUp failed.
    if (error.empty())
        error = prepareEffect(*effect, info.samplerate, chain.channels(), options.block);
    if (!error.empty()) return failed(console, "cannot render " + shown + ": " + error);

    error = makeFolderFor(item.output);
    if (!error.empty()) return failed(console, error);
    const OutputPlace place = findOutputPlace(item.output);
    if (!place.error.empty()) return failed(console, place.error);
    const OutputFormat format = chooseOutputFormatFor(options, info, place, item.output);
    if (!format.error.empty())
        return failed(console, "cannot render " + shown + ": " + format.error);
    if (!format.note.empty()) console.noteOnce(format.note);
    const SoundTags tags = readTags(input.handle());
    RenderOutput output;
    std::string tagNote;
    if (!openRenderOutput(output, place, format.format, info.samplerate, &tags, tagNote, error))
        return failed(console, error);
    if (!tagNote.empty()) console.noteOnce(tagNote);
    const OutputSamples samples = outputSamplesOf(format.format);
    const std::string dither = ditherNote(options, format.format);
    if (!dither.empty()) console.noteOnce(dither);
    const std::string otherNames = otherNamesNote(place);
    if (!otherNames.empty()) console.note(otherNames);

    FileProgress progress(console, worker, info.samplerate);
    const RenderSettings settings = renderSettingsFor(options, samples, &progress);
    RenderOutputSink sink(output);
    const RenderOutcome outcome = renderThroughEffect(*effect, chain.source(), sink, settings);
    ItemOutcome result;
    // A stop is neither a success nor a failure: nothing is reported, and returning before commit
    // leaves the output unfinished.
    if (outcome.status == RenderOutcome::Status::Stopped) {
        result.status = ItemOutcome::Status::Stopped;
        return result;  // the output's temporary file goes with it
    }
    error = outcomeError(outcome, shown, place.shownName, output.handle(), false);
    // Committed only when the render left no error. commit reports through the same string, so its
    // failure takes the same way out as a failed render.
    if (error.empty()) output.commit(error);
    if (!error.empty()) return failed(console, error);

    // Warnings do not change the outcome. A text that already starts with the quoted input name is
    // printed as it is; others get the name in front, since messages of several files interleave.
    for (const std::string& warning :
         {truncationWarning(shown, outcome.frames, input.promisedFrames(), info.samplerate),
          clippingWarning(outcome)})
        if (!warning.empty())
            console.say("warning: ",
                        warning.rfind(shown, 0) == 0 ? warning : shown + ": " + warning);
    result.status = ItemOutcome::Status::Rendered;
    result.folded = !chain.foldDescription().empty();
    // Taken from the frames really rendered, which can differ from the header's count when the
    // input is cut short.
    result.seconds = static_cast<double>(outcome.frames) / info.samplerate;
    return result;
}

}  // namespace

int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask comes first: a process bound to 2 of 16 CPUs gets 2. If the call fails,
    // the fallback may report 0 for unknown, hence the floor of 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

BatchSummary runBatch(const BatchPlan& plan, const RenderOptions& options, std::FILE* messages,
                      bool showProgress) {
    const auto started = Clock::now();
    const int64_t count = static_cast<int64_t>(plan.items.size());
    // No more workers than items: 8 jobs for 3 files give 3. The inner max keeps the upper bound
    // at 1 for an empty plan, where the single worker finds nothing and returns.
    const int workers = static_cast<int>(
        std::clamp<int64_t>(options.jobs > 0 ? options.jobs : usableCpus(), 1,
                            std::max<int64_t>(count, 1)));
    BatchConsole console(messages, showProgress, options.quiet, workers, count,
                         plannedSeconds(plan));

    std::atomic<int64_t> next{0};
    std::mutex totalsGuard;
    BatchSummary summary;
    auto work = [&](int worker) {
        for (;;) {
            // fetch_add hands out an index once, so no item is rendered twice. The counter runs
            // past count as workers find the list used up.
            const int64_t index = next.fetch_add(1);
            // An item drawn after a stop request is dropped uncounted, so rendered plus failed can
            // be less than the number of items.
            if (index >= count || stopRequested()) return;
            const BatchItem& item = plan.items[static_cast<size_t>(index)];
            const ItemOutcome outcome = renderItem(item, options, worker, console);
            if (outcome.status == ItemOutcome::Status::Stopped) return;
            // The planned length, not the rendered one, so that the bar advances by what
            // plannedSeconds counted for this item even when it failed or ended early.
            console.fileEnded(worker, static_cast<double>(item.frames) /
                                          std::max(1, item.sampleRate));
            // Taken after fileEnded has released the console's lock, so a worker does not hold
            // both mutexes at once.
            const std::lock_guard lock(totalsGuard);
            if (outcome.status == ItemOutcome::Status::Rendered) {
                ++summary.rendered;
                summary.audioSeconds += outcome.seconds;
                if (outcome.folded) ++summary.folded;
            } else {
                ++summary.failed;
            }
        }
    };

    std::vector<std::thread> threads;
    try {
        // Starts at 1 because the calling thread works as number 0. The closure refers to locals
        // of this function, so the threads must be joined before it returns.
        for (int worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker);
    } catch (const std::system_error&) {
        // Fewer files at once: the workers that started, and this thread, share the rest.
    }
    work(0);
    // Joining comes before finish, or a worker could draw the bar again after it was erased. It
    // also makes the totals complete and readable without the lock.
    for (std::thread& thread : threads) thread.join();
    console.finish();
    summary.stopped = stopRequested();
    summary.elapsedSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    return summary;
}

}  // namespace corvane::render
