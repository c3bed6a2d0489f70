// Chooses the implementation of reverbProcess: the best instruction set the processor has
// (asked once through CPUID), or the per-frame reference when there is none or the engine's
// layout does not allow stage-blocked processing. One frame at a time, the stage-blocked
// order gains nothing over the reference, so a processor without vector instructions runs
// the reference.

#include <cstdint>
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

// `path`, available, on an engine whose layout allows blocks of up to `shortestLine` frames
// (0: none); `setUp` is the path's own, made by reverbPrepare, or null.
void processOn(ReverbPath path, ReverbEngine& e, const void* setUp, int shortestLine,
               const float* in, float* out, int frames) {
    if (frames <= 0) return;
    const int lanes = lanesOf(path);
    if (lanes == 0 || shortestLine < lanes) {
        reverbProcessReference(e, in, out, frames);
        return;
    }
    switch (path) {
    case ReverbPath::Avx2: blocked::processAvx2(e, setUp, in, out, frames, shortestLine); break;
    case ReverbPath::Sse41: blocked::processSse41(e, setUp, in, out, frames, shortestLine); break;
    default: blocked::processSse2(e, setUp, in, out, frames, shortestLine); break;
    }
}

// `path`, available, with the layout checked on this call, and only for a path that needs it.
void processCheckingLayout(ReverbPath path, ReverbEngine& e, const float* in, float* out,
                           int frames) {
    const int shortestLine = lanesOf(path) == 0 ? 0 : blocked::minLineLength(e);
    processOn(path, e, nullptr, shortestLine, in, out, frames);
}

bool prepareFor(ReverbPath path, const ReverbEngine& e, void* at) {
    switch (path) {
    case ReverbPath::Avx2: return blocked::prepareAvx2(e, at);
    case ReverbPath::Sse41: return blocked::prepareSse41(e, at);
    case ReverbPath::Sse2: return blocked::prepareSse2(e, at);
    default: return false;
    }
}

constexpr uintptr_t kSetUpAlignment = 32;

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

void reverbPrepare(const ReverbEngine& engine, ReverbPrepared& prepared) {
    const ReverbPath path = reverbBestPath();
    prepared.shortestLine = blocked::minLineLength(engine);
    prepared.kernelAt = -1;
    const int lanes = lanesOf(path);
    if (lanes == 0 || prepared.shortestLine < lanes) return;
    const auto address = reinterpret_cast<uintptr_t>(prepared.kernel);
    const auto skip =
        static_cast<int32_t>((kSetUpAlignment - address % kSetUpAlignment) % kSetUpAlignment);
    if (prepareFor(path, engine, prepared.kernel + skip)) prepared.kernelAt = skip;
}

void reverbProcessPrepared(ReverbEngine& engine, const ReverbPrepared& prepared,
                           const float* in, float* out, int frames) {
    const void* setUp = nullptr;
    if (prepared.kernelAt >= 0) {
        const unsigned char* at = prepared.kernel + prepared.kernelAt;
        // A copy of the record may have moved the bytes off their boundary.
        if (reinterpret_cast<uintptr_t>(at) % kSetUpAlignment == 0) setUp = at;
    }
    processOn(reverbBestPath(), engine, setUp, prepared.shortestLine, in, out, frames);
}

}  // namespace corvane
