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

void processSse2(ReverbEngine& e, const float* in, float* out, int frames) {
    processBlocked<sse::Sse2Lanes>(e, in, out, frames);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processSse2(ReverbEngine& e, const float* in, float* out, int frames) {
    processScalar(e, in, out, frames);
}
}  // namespace corvane::blocked

#endif
