#pragma once
// Entry points of the stage-blocked paths. The caller has checked that the processor has the
// instruction set and that shortestLine, blocked::minLineLength(engine), is at least the
// path's lane count; AVX2 and SSE4.1 run two registers per block where shortestLine allows.
// Built for another processor than x86, each runs the reference.

#include "engine/reverb_engine.h"

namespace corvane::blocked {

void processSse2(ReverbEngine& engine, const float* in, float* out, int frames, int shortestLine);
void processSse41(ReverbEngine& engine, const float* in, float* out, int frames, int shortestLine);
void processAvx2(ReverbEngine& engine, const float* in, float* out, int frames, int shortestLine);

inline constexpr int kSseLanes = 4;
inline constexpr int kAvx2Lanes = 8;

}  // namespace corvane::blocked
