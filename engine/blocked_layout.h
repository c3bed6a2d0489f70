#pragma once
// When the stage-blocked paths may run an engine, and how many frames one block holds.

#include "engine/reverb_engine.h"

namespace corvane::blocked {

// Frames per block: the size of the scratch arrays the blocked paths keep on the stack.
inline constexpr int kBlockFrames = 512;

// The shortest line of the engine's layout when stage-blocked processing reproduces the
// per-frame engine exactly, or 0 when it does not. reverbLayout always produces such a layout
// when lineScale equals tapScale; a caller that sets the scales apart, or edits positions,
// can leave taps outside their lines, lines of no length or lines that overlap in the ring.
int minLineLength(const ReverbEngine& engine);

}  // namespace corvane::blocked
