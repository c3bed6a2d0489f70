#pragma once
// When the stage-blocked paths may run an engine.

#include "engine/reverb_engine.h"

namespace corvane::blocked {

// The most frames a stage-blocked path runs as one block (two of the widest registers).
inline constexpr int kMaxBlockFrames = 16;

// The shortest line of the engine's layout when stage-blocked processing reproduces the
// per-frame engine exactly, or 0 when it does not. reverbLayout always produces such a layout
// when lineScale equals tapScale; a caller that sets the scales apart, or edits positions,
// can leave taps outside their lines, lines of no length or lines that overlap in the ring.
int minLineLength(const ReverbEngine& engine);

}  // namespace corvane::blocked
