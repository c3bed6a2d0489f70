/*
 * Runs reverbProcess straight through the per-frame reference, without consulting the processor.
 */
#include "engine/reverb_engine.h"

namespace corvane {

void reverbProcess(ReverbEngine& engine, const float* in, float* out, int frames) {
    reverbProcessReference(engine, in, out, frames);
}

}  // namespace corvane
