// Chooses the implementation of reverbProcess: the best instruction set the processor has
// (asked once through CPUID), or the per-frame reference when there is none or the engine's
// layout does not allow stage-blocked processing. One frame at a time, the stage-blocked
// order gains nothing over the reference, so a processor without vector instructions runs
// the reference.

#include <initializer_list>

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/reverb_engine.h"
#include "engine/reverb_paths.h"

namespace corvane {

namespace {

bool cpuHas(ReverbPath path) {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    switch (path) {
    case ReverbPath::Sse2: return __builtin_cpu_supports("sse2");
    case ReverbPath::Sse41: return __builtin_cpu_supports("sse4.1");
    // Also requires the operating system to save the 256-bit registers, which GCC's check
    // includes.
    case ReverbPath::Avx2: return __builtin_cpu_supports("avx2");
    default: return true;
    }
#else
    return path == ReverbPath::Reference || path == ReverbPath::Scalar;
#endif
}

ReverbPath detectBestPath() {
    for (ReverbPath path : {ReverbPath::Avx2, ReverbPath::Sse41, ReverbPath::Sse2})
        if (cpuHas(path)) return path;
    return ReverbPath::Scalar;
}

// Frames per register of a stage-blocked path; 0 for the reference.
int lanesOf(ReverbPath path) {
    switch (path) {
    case ReverbPath::Sse2:
    case ReverbPath::Sse41: return blocked::kSseLanes;
    case ReverbPath::Avx2: return blocked::kAvx2Lanes;
    default: return 0;
    }
}

}  // namespace

bool reverbPathAvailable(ReverbPath path) {
    switch (path) {
    case ReverbPath::Reference:
    case ReverbPath::Scalar: return true;
    case ReverbPath::Sse2:
    case ReverbPath::Sse41:
    case ReverbPath::Avx2: return cpuHas(path);
    }
    return false;
}

ReverbPath reverbBestPath() {
    static const ReverbPath best = detectBestPath();
    return best;
}

namespace {

// `path`, available, on an engine whose layout check is `check`.
void processChecked(ReverbPath path, ReverbEngine& e, const float* in, float* out, int frames,
                    const ReverbLayoutCheck& check) {
    if (frames <= 0) return;
    // Frames share a register only up to the shortest line's length (0: a layout the
    // stage-blocked paths cannot run).
    const int shortestLine = check.shortestLine;
    const int lanes = lanesOf(path);
    if (lanes == 0 || shortestLine < lanes) {
        reverbProcessReference(e, in, out, frames);
        return;
    }
    switch (path) {
    case ReverbPath::Avx2: blocked::processAvx2(e, in, out, frames, shortestLine); break;
    case ReverbPath::Sse41: blocked::processSse41(e, in, out, frames, shortestLine); break;
    default: blocked::processSse2(e, in, out, frames, shortestLine); break;
    }
}

// `path`, available, with the layout checked on this call, and only for a path that needs it.
void processCheckingLayout(ReverbPath path, ReverbEngine& e, const float* in, float* out,
                           int frames) {
    processChecked(path, e, in, out, frames,
                   lanesOf(path) == 0 ? ReverbLayoutCheck{} : reverbCheckLayout(e));
}

}  // namespace

void reverbProcessWith(ReverbPath path, ReverbEngine& e, const float* in, float* out,
                       int frames) {
    const ReverbPath runs = reverbPathAvailable(path) ? path : reverbBestPath();
    processCheckingLayout(runs, e, in, out, frames);
}

// The best path is available by its making: no second look at the processor per call.
void reverbProcess(ReverbEngine& engine, const float* in, float* out, int frames) {
    processCheckingLayout(reverbBestPath(), engine, in, out, frames);
}

ReverbLayoutCheck reverbCheckLayout(const ReverbEngine& engine) {
    return {blocked::minLineLength(engine)};
}

void reverbProcessChecked(ReverbEngine& engine, const ReverbLayoutCheck& check, const float* in,
                          float* out, int frames) {
    processChecked(reverbBestPath(), engine, in, out, frames, check);
}

}  // namespace corvane
