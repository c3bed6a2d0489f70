// Chooses the implementation of reverbProcess: the best instruction set the processor has
// (asked once through CPUID), or the per-frame reference when the engine's layout does not
// allow stage-blocked processing.

#include <initializer_list>

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/reverb_engine.h"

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

int lanesOf(ReverbPath path) {
    switch (path) {
    case ReverbPath::Sse2:
    case ReverbPath::Sse41: return blocked::kSseLanes;
    case ReverbPath::Avx2: return blocked::kAvx2Lanes;
    default: return 1;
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

void reverbProcessWith(ReverbPath path, ReverbEngine& e, const float* in, float* out,
                       int frames) {
    if (frames <= 0) return;
    if (!reverbPathAvailable(path)) path = reverbBestPath();
    const int shortestLine = path == ReverbPath::Reference ? 0 : blocked::minLineLength(e);
    if (shortestLine == 0) {
        reverbProcessReference(e, in, out, frames);
        return;
    }
    // Frames share a register only up to the shortest line's length.
    if (lanesOf(path) > shortestLine) path = ReverbPath::Scalar;
    switch (path) {
    case ReverbPath::Avx2: blocked::processAvx2(e, in, out, frames, shortestLine); break;
    case ReverbPath::Sse41: blocked::processSse41(e, in, out, frames, shortestLine); break;
    case ReverbPath::Sse2: blocked::processSse2(e, in, out, frames, shortestLine); break;
    default: blocked::processScalar(e, in, out, frames, shortestLine); break;
    }
}

void reverbProcess(ReverbEngine& engine, const float* in, float* out, int frames) {
    reverbProcessWith(reverbBestPath(), engine, in, out, frames);
}

}  // namespace corvane
