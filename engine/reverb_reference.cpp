// The per-frame engine: every frame runs the whole network before the next one starts.
// This is the definition of the engine's output; the stage-blocked paths must match it bit
// for bit, output and state.

#include "engine/fixed_point.h"
#include "engine/reverb_engine.h"

namespace corvane {

using namespace fixed;

void reverbProcessReference(ReverbEngine& e, const float* in, float* out, int frames) {
    if (frames <= 0) return;
    const int32_t g8 = wrapShiftLeft(e.inputGain, 3);
    auto cell = [&e](int32_t position) -> int32_t& {
        return e.ring[(e.base + static_cast<uint32_t>(position)) & kReverbRingMask];
    };

    for (int i = 0; i < frames; ++i) {
        const int32_t s = m23(monoInputSample(in[2 * i], in[2 * i + 1]), g8);

        const int32_t h = wrapAdd(m31(e.hpInPrev, e.hpB1), m31(e.hpB0, s), m31(e.hpA1, e.hpOutPrev));
        const int32_t l = wrapAdd(m31(e.lpB0, h), m31(e.lpA1, e.lpOutPrev), m31(e.lpB1, e.hpOutPrev));
        e.hpInPrev = s;
        e.lpOutPrev = l;
        e.hpOutPrev = h;

        // Pre-delay (line 0).
        const int32_t a0 = cell(e.readPos[0]);
        cell(e.writePos[0]) = wrapAdd(m31(a0, e.preDelayFeedback), l);

        // Diffuser 1 reads the pre-delay's output end, which the write above did not touch.
        const AllpassCoeffs& d1 = e.diffuser1;
        const int32_t a1 = cell(e.readPos[1]);
        const int32_t delayed = cell(e.readPos[0]);
        cell(e.writePos[1]) = wrapAdd(m31(d1.loop, a1), m31(d1.feed, delayed));
        const int32_t t1 = wrapAdd(m30(d1.out, a1), m31(d1.direct, delayed));

        const AllpassCoeffs& d2 = e.diffuser2;
        const int32_t a2 = cell(e.readPos[2]);
        cell(e.writePos[2]) = wrapAdd(m31(d2.loop, a2), m31(d2.feed, t1));
        const int32_t t2 = wrapAdd(m31(d2.direct, t1), m30(d2.out, a2));

        // Combs: readPos + 1 is the next line's write position, not yet written this frame,
        // so it still holds this line's sample one frame older than its output.
        for (int j = 0; j < kReverbCombs; ++j) {
            const int k = ReverbLine::FirstComb + j;
            const CombCoeffs& c = e.comb[j];
            cell(e.writePos[k]) = wrapAdd(m31(cell(e.readPos[k] + 1), c.fbFar),
                                          m31(cell(e.readPos[k]), c.fbNear), m31(c.inGain, t2));
        }

        int32_t sL = m23(cell(e.preTapPos), e.tapGainL[0]);
        for (int j = 0; j < 4; ++j) sL = wrapAdd(sL, m23(cell(e.tapPosL[j]), e.tapGainL[1 + j]));
        const AllpassCoeffs& ol = e.outputL;
        const int32_t a7 = cell(e.readPos[7]);
        cell(e.writePos[7]) = wrapAdd(m31(ol.loop, a7), m31(ol.feed, sL));
        const int32_t oL = wrapAdd(m30(ol.out, a7), m31(ol.direct, sL));

        int32_t sR = m23(cell(e.preTapPos), e.tapGainR[0]);
        for (int j = 0; j < 4; ++j) sR = wrapAdd(sR, m23(cell(e.tapPosR[j]), e.tapGainR[1 + j]));
        const AllpassCoeffs& orr = e.outputR;
        const int32_t a8 = cell(e.readPos[8]);
        cell(e.writePos[8]) = wrapAdd(m31(orr.loop, a8), m31(orr.feed, sR));
        const int32_t oR = wrapAdd(m30(orr.out, a8), m31(orr.direct, sR));

        // The whole input frame was read above, so in == out is safe.
        out[2 * i] = outputSample(oL);
        out[2 * i + 1] = outputSample(oR);
        e.base -= 1;
    }
}

}  // namespace corvane
