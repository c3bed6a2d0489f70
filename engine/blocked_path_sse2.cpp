// The stage-blocked path with SSE2: four frames per register.

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

#include <new>
#include <type_traits>

#if defined(__i386__) || defined(__x86_64__)
#include "engine/lanes_sse2.h"

namespace corvane::blocked {
namespace {
#define REVERB_TARGET __attribute__((target("sse2")))
#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processSse2(ReverbEngine& e, const void* setUp, const float* in, float* out, int frames,
                 int) {
    // One register per block: with its multiply corrections a two-register block needs more
    // than the eight XMM registers of 32-bit code, and in 64-bit code its loop no longer fits
    // the processor's decoded-instruction cache, which costs more than the longer blocks save.
    processBlocked<sse::Sse2Lanes, 1>(e, setUp, in, out, frames);
}

bool prepareSse2(const ReverbEngine& e, void* at) {
    return prepareBlocked<sse::Sse2Lanes>(e, at);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processSse2(ReverbEngine& e, const void*, const float* in, float* out, int frames, int) {
    reverbProcessReference(e, in, out, frames);
}
bool prepareSse2(const ReverbEngine&, void*) { return false; }
}  // namespace corvane::blocked

#endif
