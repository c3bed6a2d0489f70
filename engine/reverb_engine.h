#pragma once
// ReverbEngine: the fixed-point room reverberator (mono in, stereo out) and its delay memory.
//
// The record is plain data: every field a 32-bit integer, the one-megabyte delay ring included,
// no pointers into itself. Copying the record copies an engine in the same state.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace corvane {

// One all-pass section around a delay line.
struct AllpassCoeffs {
    int32_t direct;  // Q31: section input straight to the section output
    int32_t feed;    // Q31: section input into the line
    int32_t out;     // Q30: line output to the section output
    int32_t loop;    // Q31: line output back into the line
};

// One comb line with two-tap damping in its feedback.
struct CombCoeffs {
    int32_t inGain;  // Q31: diffused input into the line
    int32_t fbNear;  // Q31: the line's output sample back into the line
    int32_t fbFar;   // Q31: the sample one older back into the line
};

inline constexpr int kReverbRingCells = 262144;  // a power of two: every access is add + mask
inline constexpr uint32_t kReverbRingMask = kReverbRingCells - 1;
inline constexpr int kReverbLines = 9;
inline constexpr int kReverbCombs = 4;
inline constexpr int kReverbMinRate = 4000;
inline constexpr int kReverbMaxRate = 192000;

// Line numbers inside `ring`, in the order of the signal path.
namespace ReverbLine {
inline constexpr int PreDelay = 0;
inline constexpr int Diffuser1 = 1;
inline constexpr int Diffuser2 = 2;
inline constexpr int FirstComb = 3;  // combs 0..3 are lines 3..6
inline constexpr int OutputL = 7;
inline constexpr int OutputR = 8;
}  // namespace ReverbLine

struct ReverbEngine {
    int32_t rate;              // Hz, 4000 ... 192000
    int32_t preDelayFeedback;  // Q31
    int32_t inputGain;         // Q20
    int32_t lineScale;         // Q23, line lengths relative to 48000 Hz
    int32_t tapScale;          // Q23, tap positions relative to 48000 Hz
    int32_t hpB0;              // Q31, input high-pass
    int32_t hpB1;
    int32_t hpA1;
    int32_t hpInPrev;          // state: previous input sample
    int32_t lpB0;              // Q31, input low-pass
    int32_t lpB1;
    int32_t lpA1;
    int32_t hpOutPrev;         // state: previous high-pass output
    int32_t lpOutPrev;         // state: previous low-pass output
    CombCoeffs comb[kReverbCombs];
    int32_t tapGainL[5];       // Q23: pre-delay tap, then the taps in lines 3..6
    int32_t tapGainR[5];
    AllpassCoeffs diffuser1;   // line 1
    AllpassCoeffs diffuser2;   // line 2
    AllpassCoeffs outputL;     // line 7
    AllpassCoeffs outputR;     // line 8
    int32_t tapPosL[4];        // positions in lines 3..6
    int32_t tapPosR[4];
    int32_t preTapPos;         // position in line 0, shared by both outputs
    int32_t readPos[kReverbLines];   // output end of each line
    int32_t writePos[kReverbLines];  // input end of each line
    int32_t ring[kReverbRingCells];  // position p names ring[(base + p) & kReverbRingMask]
    uint32_t base;             // moving origin of all positions; wraps freely
};

static_assert(std::is_standard_layout_v<ReverbEngine>);
static_assert(std::is_trivially_copyable_v<ReverbEngine>);
static_assert(sizeof(AllpassCoeffs) == 16 && sizeof(CombCoeffs) == 12);
static_assert(offsetof(AllpassCoeffs, direct) == 0 && offsetof(AllpassCoeffs, feed) == 4);
static_assert(offsetof(AllpassCoeffs, out) == 8 && offsetof(AllpassCoeffs, loop) == 12);
static_assert(offsetof(CombCoeffs, inGain) == 0 && offsetof(CombCoeffs, fbNear) == 4);
static_assert(offsetof(CombCoeffs, fbFar) == 8);
static_assert(offsetof(ReverbEngine, rate) == 0);
static_assert(offsetof(ReverbEngine, tapScale) == 16);
static_assert(offsetof(ReverbEngine, hpB0) == 20);
static_assert(offsetof(ReverbEngine, lpOutPrev) == 52);
static_assert(offsetof(ReverbEngine, comb) == 56);
static_assert(offsetof(ReverbEngine, tapGainL) == 104);
static_assert(offsetof(ReverbEngine, tapGainR) == 124);
static_assert(offsetof(ReverbEngine, diffuser1) == 144);
static_assert(offsetof(ReverbEngine, outputR) == 192);
static_assert(offsetof(ReverbEngine, tapPosL) == 208);
static_assert(offsetof(ReverbEngine, tapPosR) == 224);
static_assert(offsetof(ReverbEngine, preTapPos) == 240);
static_assert(offsetof(ReverbEngine, readPos) == 244);
static_assert(offsetof(ReverbEngine, writePos) == 280);
static_assert(offsetof(ReverbEngine, ring) == 316);
static_assert(offsetof(ReverbEngine, base) == 316 + 4 * kReverbRingCells);
static_assert(sizeof(ReverbEngine) == 320 + 4 * kReverbRingCells);

// Identification carried by the engine module as constant data.
extern const char kReverbLibraryVersion[];  // "RORAzid Library version 1.0"
extern const char kReverbEngineTag[];       // "RORAZID ENGINE"

// Prepares the record for `rate` (coefficients, scales, cleared state) and lays it out.
// Returns 1, or 0 for a rate outside 4000 ... 192000, in which case nothing is changed.
int reverbInit(ReverbEngine& engine, int rate);

// Places the nine delay lines and their taps for the stored rate and scales, clears the ring
// and sets `base` to 0. Returns 1.
int reverbLayout(ReverbEngine& engine);

// Runs `frames` interleaved stereo float frames (left, right) through the engine; the output
// is the wet signal only. `in` may equal `out` (the buffers must not overlap otherwise).
// Nothing happens for frames <= 0. Runs the fastest path this processor supports
// (engine/reverb_paths.h lets tests and benchmarks choose one).
void reverbProcess(ReverbEngine& engine, const float* in, float* out, int frames);

// What reverbProcess works out from the engine's coefficients and layout on every call
// before its first frame (whether, and in blocks of how many frames, the fast paths may run
// it; the coefficients in the form the fast path multiplies with; the ring positions a block
// touches), made once by a caller that runs many short calls on one set-up. It holds until
// the next reverbInit or reverbLayout, or an edit of any coefficient or of the line and tap
// positions; reverbProcessPrepared with a stale one is undefined. The state the engine
// carries from call to call (filter memories, ring, base) may change freely.
//
// Plain bytes, no pointers: a copy works too. The fast path's part must lie on a 32-byte
// boundary, wherever the record is; reverbPrepare places it so inside `kernel`, and a copy
// whose bytes land off that boundary is run as reverbProcess runs it (the same bits). In
// 32-bit builds the fast paths keep only the layout check and which products they may share
// here: their calls are faster making the rest themselves (see engine/blocked_kernel.inc).
inline constexpr int kReverbPreparedKernelBytes = 2048;
struct ReverbPrepared {
    int32_t shortestLine = 0;  // 0: the layout allows only the per-frame implementation
    int32_t kernelAt = -1;     // where in `kernel` the fast path's part starts; -1: none
    unsigned char kernel[kReverbPreparedKernelBytes + 32];
};
void reverbPrepare(const ReverbEngine& engine, ReverbPrepared& prepared);

// reverbProcess with the work above done beforehand; the same bits, output and state.
void reverbProcessPrepared(ReverbEngine& engine, const ReverbPrepared& prepared,
                           const float* in, float* out, int frames);

// The per-frame implementation that defines the engine's results; every faster path is
// checked against it.
void reverbProcessReference(ReverbEngine& engine, const float* in, float* out, int frames);

}  // namespace corvane
