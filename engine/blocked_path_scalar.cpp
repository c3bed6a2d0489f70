// The stage-blocked path one frame at a time: portable, any processor.

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

namespace corvane::blocked {
namespace {
#define REVERB_TARGET
#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processScalar(ReverbEngine& e, const float* in, float* out, int frames, int) {
    processBlocked<ScalarLanes, 1>(e, in, out, frames);
}

}  // namespace corvane::blocked
