#pragma once
// Entry points of the stage-blocked paths. The caller has checked that the processor has the
// instruction set and that shortestLine, blocked::minLineLength(engine), is at least the
// path's lane count; AVX2 and SSE4.1 run two registers per block where shortestLine allows
// and the call is long enough (see kTwoRegisterCallFrames).
// Built for another processor than x86, each runs the reference.

#include "engine/reverb_engine.h"

namespace corvane::blocked {

// `setUp`: what prepareSse2 (and so on) made of this engine, on a 32-byte boundary, or null
// for the path to work it out itself.
void processSse2(ReverbEngine& engine, const void* setUp, const float* in, float* out, int frames,
                 int shortestLine);
void processSse41(ReverbEngine& engine, const void* setUp, const float* in, float* out, int frames,
                  int shortestLine);
void processAvx2(ReverbEngine& engine, const void* setUp, const float* in, float* out, int frames,
                 int shortestLine);

// Writes a path's set-up for `engine` at `at` (32-byte aligned, kReverbPreparedKernelBytes
// long; in 32-bit builds, whose calls make the most of theirs, only a small part of it);
// false, writing nothing, when the path cannot run here (another processor than x86).
bool prepareSse2(const ReverbEngine& engine, void* at);
bool prepareSse41(const ReverbEngine& engine, void* at);
bool prepareAvx2(const ReverbEngine& engine, void* at);

inline constexpr int kSseLanes = 4;
inline constexpr int kAvx2Lanes = 8;

// The shortest call that AVX2 and SSE4.1 run in blocks of two registers. Before a call's
// first block can pass the ring stages, the input filters' recurrences run ahead by several
// blocks, one step after another (see runBlocksWith); with blocks of two registers that start
// costs more than the second register saves in a short call, and more in 32-bit code, whose
// recurrence step is a longer chain of instructions. Measured per frame on an AMD EPYC
// (Zen) at 16 ... 1024 frames a call: with one register, 64-frame calls cost 0.85x in the
// i686 build and the same natively, 1024-frame calls 1.02x and 1.19x.
struct TwoRegisterCallFrames {
    int avx2, sse41;
};
#if defined(__x86_64__)
inline constexpr TwoRegisterCallFrames kTwoRegisterCallFrames = {64, 64};
#else
inline constexpr TwoRegisterCallFrames kTwoRegisterCallFrames = {256, 128};
#endif

}  // namespace corvane::blocked
