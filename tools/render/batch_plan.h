#pragma once
// What a run over many files (--output-dir) renders: every INPUT file, and with --recursive
// every audio file in the trees of folder INPUTs, each with its place under the output
// folder. Looked at before anything is rendered, so that the run knows its length, and so
// that the resume rule (an existing output is left alone) and the clashes between outputs
// are settled in one place.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/render_options.h"

namespace corvane::render {

struct BatchItem {
    std::string input;   // as given, or the folder INPUT joined with the path inside it
    std::string output;  // in the output folder
    int64_t frames = 0;  // from the input's header
    int sampleRate = 0;
};

struct BatchPlan {
    std::vector<BatchItem> items;       // to render, in the order given, trees sorted by name
    std::vector<std::string> failures;  // inputs that cannot be rendered, with the reason
    std::vector<std::string> existing;  // outputs left alone: they exist (no --overwrite)
    int64_t notAudio = 0;               // files in the trees that libsndfile cannot open
    std::string usageError;             // set when the command line cannot work (exit 2)
    std::string error;                  // set when the output folder cannot be made (exit 1)
};

// Looks at options.inputs (and into folders with options.recursive), making the output
// folder options.outputDir when it is missing. Hidden files and folders (names starting
// with a dot) in the trees are passed over, and so is the output folder when it lies inside
// a tree. Files are opened to read their headers only.
BatchPlan planBatch(const RenderOptions& options);

// The total length of the plan's items in seconds.
double plannedSeconds(const BatchPlan& plan);

}  // namespace corvane::render
