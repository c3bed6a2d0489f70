#pragma once
// Choosing the implementation of reverbProcess, for tests and benchmarks: the product calls
// reverbProcess, which picks the best one itself.

#include "engine/reverb_engine.h"

namespace corvane {

// Implementations of reverbProcess, selectable for tests and benchmarks. All give the same
// bits, output and state.
enum class ReverbPath {
    Reference,  // per frame, as reverbProcessReference
    Scalar,     // no vector instructions: the reference
    Sse2,       // stage by stage, four frames per register
    Sse41,      // as Sse2 with the signed 64-bit multiply of SSE4.1
    Avx2,       // stage by stage, eight frames per register
};

// True when this processor can run `path` (Reference and Scalar always).
bool reverbPathAvailable(ReverbPath path);

// The path reverbProcess uses: the best available one, chosen once.
ReverbPath reverbBestPath();

// reverbProcess through a chosen path; a path the processor lacks runs as reverbProcess does.
// An engine whose fields were edited into a layout the stage-blocked paths cannot run
// exactly (see blocked_layout.h), or whose shortest line is shorter than the path's block,
// is processed by the reference instead.
void reverbProcessWith(ReverbPath path, ReverbEngine& engine, const float* in, float* out,
                       int frames);

}  // namespace corvane
