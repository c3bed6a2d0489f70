/*
 * Turns the inputs of a command line into a list of renders, settling beforehand which files can
 * be rendered and where each result goes. planBatch first rejects what makes the whole run
 * impossible, then gathers candidates, with walkTree expanding the folders, and puts them one by
 * one through a series of checks. A candidate leaves at the first check that it does not pass, as
 * a failure, an existing output or a count of non-audio files; the rest become items. A stop
 * request cuts both the walk and the checks short, so the plan may then be partial.
 */
#include "tools/render/batch_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "tools/render/output_file.h"
#include "tools/render/sound_files.h"
#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

namespace fs = std::filesystem;

// Applied to entries met during a walk, not to the inputs themselves: a dot folder or dot file
// named on the command line is still taken.
bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// An input file found on the command line or in a tree.
struct Candidate {
    std::string input;
    std::string relative;  // its place under the output folder
    bool named;            // given on the command line: failing to open it is a failure
};

// The regular files of the tree under `folder`, sorted, without hidden entries and without
// the output folder.
void walkTree(const fs::path& folder, const fs::path& outputDir, std::vector<Candidate>& found,
              std::vector<std::string>& failures) {
    // Collected apart from found, so that the sort below orders this tree alone and the inputs
    // keep their command-line order.
    std::vector<Candidate> files;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    if (error) {
        failures.push_back("cannot read the folder '" + folder.string() + "': " + error.message());
        return;
    }
    for (const fs::recursive_directory_iterator end; walk != end && !stopRequested();
         walk.increment(error)) {
        if (error) {
            failures.push_back("cannot read the folder '" + folder.string() + "': " +
                               error.message());
            break;
        }
        const fs::directory_entry& entry = *walk;
        // A query that fails answers false, so an entry whose type cannot be read is passed over
        // without a message.
        std::error_code ignored;
        // equivalent compares the folders themselves, not their spelling, so the output folder is
        // recognized through a relative path or a link too.
        if (isHidden(entry.path()) ||
            (entry.is_directory(ignored) && fs::equivalent(entry.path(), outputDir, ignored))) {
            // continue alone would skip the folder's own entry, but the next increment would still
            // go down into it.
            if (entry.is_directory(ignored)) walk.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(ignored)) continue;
        // The path inside the tree is kept, so music/a/b.wav found under music becomes a/b.wav and
        // its output lands in a subfolder a.
        files.push_back({entry.path().string(),
                         entry.path().lexically_relative(folder).string(), false});
    }
    // Directory order is unspecified. Sorting makes the plan repeatable, and with it which of two
    // clashing inputs gets the output.
    std::sort(files.begin(), files.end(),
              [](const Candidate& a, const Candidate& b) { return a.relative < b.relative; });
    found.insert(found.end(), files.begin(), files.end());
}

}  // namespace

BatchPlan planBatch(const RenderOptions& options) {
    BatchPlan plan;
    auto isFolder = [](const std::string& path) {
        struct stat status{};
        return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    };
    // Checked before the output folder is made, so a usage error leaves nothing behind on disk.
    if (!options.recursive)
        for (const std::string& input : options.inputs)
            if (isFolder(input)) {
                plan.usageError = "'" + input + "' is a folder: give --recursive to render "
                                  "the audio files in it";
                return plan;
            }
    const fs::path outputDir = options.outputDir;
    std::error_code error;
    fs::create_directories(outputDir, error);
    if (error || !fs::is_directory(outputDir, error)) {
        plan.error = "cannot make the output folder '" + options.outputDir + "': " +
                     (error ? error.message() : std::string("a file of that name is there"));
        return plan;
    }

    std::vector<Candidate> candidates;
    for (const std::string& input : options.inputs) {
        if (isFolder(input)) {
            walkTree(input, outputDir, candidates, plan.failures);
        } else {
            // A named file keeps only its last part: x/song.wav and y/song.wav both aim at the top
            // of the output folder, and the second is reported as a clash below.
            candidates.push_back({input, fs::path(input).filename().string(), true});
        }
    }

    std::map<std::string, std::string> claimed;  // output -> the input that renders to it
    for (const Candidate& candidate : candidates) {
        if (stopRequested()) break;  // a long look through a large library stops at once too
        const std::string shown = "'" + candidate.input + "'";
        struct stat status{};
        // Tested before opening, since opening a pipe can block until a writer appears. When stat
        // itself fails, the candidate goes on so that openForReading supplies the reason.
        if (::stat(candidate.input.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            plan.failures.push_back("cannot render " + shown + " with others: it is not a "
                                    "regular file (render a stream alone, with OUTPUT)");
            continue;
        }
        SoundFile file;
        std::string openError;
        if (!file.openForReading(candidate.input, options.inputType, options.raw, openError)) {
            if (candidate.named || hasAudioExtension(candidate.input))
                plan.failures.push_back(openError);
            else
                ++plan.notAudio;
            continue;
        }
        BatchItem item;
        item.input = candidate.input;
        item.output = (outputDir / outputNameFor(candidate.relative, "", options.floatOutput,
                                                 options.outputType))
                          .string();
        item.frames = file.info().frames;
        item.sampleRate = file.info().samplerate;
        file.close();

        // emplace keeps the first claim, and other then points to it. The claim comes before the
        // checks below, so it holds even when the first input is refused or its output already
        // exists. An input listed twice clashes with itself.
        const auto [other, isNew] = claimed.emplace(item.output, item.input);
        if (!isNew) {
            plan.failures.push_back("cannot render " + shown + ": '" + other->second +
                                    "' renders to the same output '" + item.output + "'");
            continue;
        }
        // Must precede the existence test: an output that is the input exists, and would otherwise
        // be listed as a finished result.
        if (namesSameFile(item.input, item.output)) {
            plan.failures.push_back("cannot render " + shown + ": its output '" + item.output +
                                    "' is the input file; the tool never writes over its "
                                    "input");
            continue;
        }
        // lstat does not follow links, so even a dangling link at the output path counts as
        // existing.
        struct stat existing{};
        if (!options.overwrite && ::lstat(item.output.c_str(), &existing) == 0) {
            plan.existing.push_back(item.output);
            continue;
        }
        plan.items.push_back(std::move(item));
    }
    return plan;
}

// Relies on the frame counts from the headers: 441000 frames at 44100 Hz add 10 seconds. Items
// without a positive rate add nothing, which also avoids a division by zero.
double plannedSeconds(const BatchPlan& plan) {
    double seconds = 0.0;
    for (const BatchItem& item : plan.items)
        if (item.sampleRate > 0) seconds += static_cast<double>(item.frames) / item.sampleRate;
    return seconds;
}

}  // namespace corvane::render
