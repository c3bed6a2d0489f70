#pragma once
// A run over many files: the planned items rendered a few at once, each through its own
// reader, effect and writer (the same render as for one file), with one progress bar for the
// whole run. A file that fails is reported with its name and reason and the run goes on; a
// stop signal ends every render at once, each removing its unfinished output.

#include <cstdint>
#include <cstdio>

#include "tools/render/batch_plan.h"
#include "tools/render/render_options.h"

namespace corvane::render {

struct BatchSummary {
    int64_t rendered = 0;
    int64_t failed = 0;
    int64_t folded = 0;         // surround inputs folded to stereo
    double audioSeconds = 0.0;  // of the rendered files
    double elapsedSeconds = 0.0;
    bool stopped = false;       // a stop signal ended the run
};

// The CPUs this process may run on (its affinity), at least 1.
int usableCpus();

// Renders every item of `plan`, options.jobs files at once (0: usableCpus()). Failures,
// notes (each text once per run) and warnings go to `messages` as they happen, with the
// progress bar on the same stream when `showProgress`.
BatchSummary runBatch(const BatchPlan& plan, const RenderOptions& options, std::FILE* messages,
                      bool showProgress);

}  // namespace corvane::render
