// Set-up of the engine: coefficients, line layout and the cleared delay memory.
// Pure integer arithmetic; nothing is allocated.

#include "engine/reverb_engine.h"

#include "engine/layout_scaling.h"

#include <algorithm>
#include <iterator>

namespace corvane {

const char kReverbLibraryVersion[] = "RORAzid Library version 1.0";
const char kReverbEngineTag[] = "RORAZID ENGINE";

namespace {

// Tap and line lengths in samples at 48000 Hz with scale 1.0 (or 96000 Hz with scale 0.5).
constexpr int32_t kPreTap = 279;
// One row per comb, left tap then right; each is shorter than its comb's line below, so at equal
// scales the taps fall inside the line.
constexpr int32_t kCombTaps[4][2] = {{1821, 1999}, {1714, 1493}, {1184, 1242}, {773, 693}};
constexpr int32_t kLineLengths[kReverbLines] = {282, 627, 488, 2285, 1960, 1647, 1447, 340, 414};

// The two feedback gains of each comb sum to less than 1.0 (0x56000000 is about 0.67 in the
// first), so the tail decays.
constexpr CombCoeffs kCombs[kReverbCombs] = {
    {0x13400000, 0x2B000000, 0x2B000000},
    {0x12400000, 0x2DC00000, 0x2DC00000},
    {0x11400000, 0x30000000, 0x30000000},
    {0x10800000, 0x31C00000, 0x31C00000},
};

// 32-bit patterns of the negative Q31 coefficients.
constexpr int32_t q(uint32_t bits) { return static_cast<int32_t>(bits); }

// In all four sections feed + loop is 0x80000000, 1.0 in Q31; keep that sum when retuning, or the
// line's level for a steady input changes.
constexpr AllpassCoeffs kDiffuser1 = {q(0xAC000000), 0x2BC00000, 0x6A000000, 0x54400000};
constexpr AllpassCoeffs kDiffuser2 = {q(0xA7000000), 0x26800000, 0x6C800000, 0x59800000};
constexpr AllpassCoeffs kOutputL = {q(0xC0000000), 0x25400000, 0x4D800000, 0x5AC00000};
constexpr AllpassCoeffs kOutputR = {q(0xC0000000), 0x25000000, 0x4E000000, 0x5B000000};

constexpr int32_t kTapGains[5] = {0x200000, 0x4D8000, 0x4D8000, 0x4D8000, 0x4D8000};

}  // namespace

// At 192000 Hz the factor is 4.0 and the lines take about 38000 cells, well inside the ring.
int reverbInit(ReverbEngine& e, int rate) {
    if (rate < kReverbMinRate || rate > kReverbMaxRate) return 0;
    e.rate = rate;
    e.preDelayFeedback = 0;
    e.inputGain = 0x200000;
    e.lineScale = 0x800000;
    e.tapScale = 0x800000;
    e.hpB0 = 0x7DFDEF80;
    // The exact negative of hpB0, so a constant input cancels out.
    e.hpB1 = q(0x82021080);
    e.hpA1 = 0x7C7DF600;
    e.hpInPrev = 0;
    e.lpB0 = 0x70000000;
    e.lpB1 = 0x6F003F00;
    e.lpA1 = q(0xA0C00000);
    e.hpOutPrev = 0;
    e.lpOutPrev = 0;
    std::copy(std::begin(kCombs), std::end(kCombs), e.comb);
    std::copy(std::begin(kTapGains), std::end(kTapGains), e.tapGainL);
    std::copy(std::begin(kTapGains), std::end(kTapGains), e.tapGainR);
    e.diffuser1 = kDiffuser1;
    e.diffuser2 = kDiffuser2;
    e.outputL = kOutputL;
    e.outputR = kOutputR;
    // Must come last, since it reads the rate and both scales set above.
    return reverbLayout(e);
}

// Needed again after a change of rate or scale; the filter states (hpInPrev, hpOutPrev, lpOutPrev)
// are left as they are.
int reverbLayout(ReverbEngine& e) {
    using layout::scaledLength;
    const int64_t lineFactor = layout::rateFactor(e.lineScale, e.rate);
    const int64_t tapFactor = layout::rateFactor(e.tapScale, e.rate);

    std::fill(std::begin(e.ring), std::end(e.ring), 0);
    e.base = 0;

    // The lines follow one another; each starts one cell above the previous line's read end.
    int32_t start = 0;
    for (int k = 0; k < kReverbLines; ++k) {
        e.writePos[k] = start;
        e.readPos[k] = start + scaledLength(kLineLengths[k], lineFactor);
        start = e.readPos[k] + 1;
    }

    // Taps stay within their lines as long as tapScale does not exceed lineScale; nothing here
    // clamps them.
    e.preTapPos = scaledLength(kPreTap, tapFactor) + e.writePos[ReverbLine::PreDelay];
    for (int j = 0; j < kReverbCombs; ++j) {
        const int32_t lineStart = e.writePos[ReverbLine::FirstComb + j];
        e.tapPosL[j] = scaledLength(kCombTaps[j][0], tapFactor) + lineStart;
        e.tapPosR[j] = scaledLength(kCombTaps[j][1], tapFactor) + lineStart;
    }
    return 1;
}

}  // namespace corvane
