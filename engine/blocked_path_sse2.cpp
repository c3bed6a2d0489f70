// The stage-blocked path with SSE2: four frames per register.

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

#if defined(__i386__) || defined(__x86_64__)
#include "engine/lanes_sse2.h"

namespace corvane::blocked {
namespace {
#define REVERB_TARGET __attribute__((target("sse2")))
#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

#if defined(__x86_64__)
constexpr bool kTwoRegisterBlocks = true;
#else
constexpr bool kTwoRegisterBlocks = false;
#endif

void processSse2(ReverbEngine& e, const float* in, float* out, int frames, int shortestLine) {
    // With its multiply corrections the SSE2 stage needs more than the eight XMM registers of
    // 32-bit code for two registers of frames at a time.
    if (kTwoRegisterBlocks && shortestLine >= 2 * sse::Sse2Lanes::kLanes)
        processBlocked<sse::Sse2Lanes, 2>(e, in, out, frames);
    else
        processBlocked<sse::Sse2Lanes, 1>(e, in, out, frames);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processSse2(ReverbEngine& e, const float* in, float* out, int frames, int shortestLine) {
    processScalar(e, in, out, frames, shortestLine);
}
}  // namespace corvane::blocked

#endif
