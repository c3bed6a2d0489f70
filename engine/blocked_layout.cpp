// The layout conditions of stage-blocked processing (the argument is in blocked_kernel.inc).

#include "engine/blocked_layout.h"

#include <algorithm>

namespace corvane::blocked {

int minLineLength(const ReverbEngine& e) {
    int64_t shortest = kReverbRingCells;
    for (int k = 0; k < kReverbLines; ++k) {
        const int64_t length = int64_t{e.readPos[k]} - e.writePos[k];
        if (length < 1) return 0;
        shortest = std::min(shortest, length);
    }
    // The lines lie one after another in signal order: each starts one cell above the read
    // end of the line before, the cell a comb reads as its older sample.
    for (int k = 0; k + 1 < kReverbLines; ++k) {
        if (int64_t{e.writePos[k + 1]} != int64_t{e.readPos[k]} + 1) return 0;
    }
    // Every tap lies in its own line: written by that line's stage only, at or after the
    // write position, so no later stage of the same block has overwritten it yet.
    auto inLine = [&e](int32_t position, int line) {
        return position >= e.writePos[line] && position <= e.readPos[line];
    };
    if (!inLine(e.preTapPos, ReverbLine::PreDelay)) return 0;
    for (int j = 0; j < kReverbCombs; ++j) {
        if (!inLine(e.tapPosL[j], ReverbLine::FirstComb + j)) return 0;
        if (!inLine(e.tapPosR[j], ReverbLine::FirstComb + j)) return 0;
    }
    // A block touches positions from writePos[0] - (frames - 1) up to readPos[8], and its
    // vector loads one cell more; they must name distinct cells.
    if (int64_t{e.readPos[kReverbLines - 1]} - e.writePos[0] + kMaxBlockFrames + 1 >= kReverbRingCells)
        return 0;
    return static_cast<int>(shortest);
}

}  // namespace corvane::blocked
