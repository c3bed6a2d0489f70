#include "framework/block_effect.h"

#include <algorithm>
#include <cstdint>

#include "framework/parameter.h"
#include "framework/record_list.h"

namespace corvane {

namespace {

// Records with time -1 are untimed and due at once, whatever the block's position.
bool isDue(const ControlRecordHeader& head, int64_t position) {
    return head.time == kUntimed || head.time <= position;
}

// Frames from `position` to a later `time`. Counted unsigned, so the distance is exact even
// where time - position does not fit a signed 64-bit number.
uint64_t framesUntil(int64_t time, int64_t position) {
    return static_cast<uint64_t>(time) - static_cast<uint64_t>(position);
}

}  // namespace

int32_t BlockEffect::inputChannelsForProcessing() const noexcept {
    return std::clamp(channelCount[0], 0, kMaxChannelsPerSide);
}

int32_t BlockEffect::outputChannelsForProcessing() const noexcept {
    return std::clamp(channelCount[1], 0, kMaxChannelsPerSide);
}

int32_t BlockEffect::processModes() noexcept { return 1; }

int32_t BlockEffect::processAlternateA(int64_t, float* const*, int32_t, float* const*, int32_t,
                                       RecordList*, int32_t) noexcept {
    return 0;
}

int32_t BlockEffect::processAlternateB(int64_t, float* const*, int32_t, float* const*, int32_t,
                                       RecordList*, int32_t) noexcept {
    return 0;
}

int32_t BlockEffect::processEvents(int64_t position, float* const* in, int32_t inStride,
                                   float* const* out, int32_t outStride, RecordList* records,
                                   int32_t frames) noexcept {
    const int32_t nIn = inputChannelsForProcessing();
    const int32_t nOut = outputChannelsForProcessing();
    if ((nIn > 0 && in == nullptr) || (nOut > 0 && out == nullptr)) return 0;
    if (frames < 0) frames = 0;

    // processBlock advances these copies, so that each run continues where the last ended.
    float* inCopy[kMaxChannelsPerSide] = {};
    float* outCopy[kMaxChannelsPerSide] = {};
    std::copy_n(in, nIn, inCopy);
    std::copy_n(out, nOut, outCopy);

    if (rampsKept) {
        for (Parameter* p : parameters) p->clearRamp();
        rampsKept = false;
    }

    if (records == nullptr) {
        processBlock(position, inCopy, inStride, outCopy, outStride, frames);
        return 1;
    }

    // The block is tracked as the frames still to run rather than as an end position: a
    // block may reach past the largest position, where position + frames has no value.
    int32_t remaining = frames;
    ControlRecordHeader head;
    for (;;) {
        bool haveHead = records->peekHead(&head) != 0;
        while (haveHead && isDue(head, position)) {
            applyRecord(records);
            haveHead = records->peekHead(&head) != 0;
        }
        // Here the head, if any, lies after `position`.
        const uint64_t untilHead =
            haveHead ? framesUntil(head.time, position) : UINT64_MAX;
        if (untilHead > static_cast<uint64_t>(remaining)) {
            // The rest of the block is one run; records timed after it stay in the list.
            if (remaining > 0) {
                processBlock(position, inCopy, inStride, outCopy, outStride, remaining);
            }
            return 1;
        }
        // The head lies inside the block: run up to it, then apply it (a record timed
        // exactly at the end is thus applied after the last run).
        const auto run = static_cast<int32_t>(untilHead);
        processBlock(position, inCopy, inStride, outCopy, outStride, run);
        position = head.time;
        remaining -= run;
    }
}

void BlockEffect::processBlock(int64_t, float** in, int32_t inStride, float** out,
                               int32_t outStride, int32_t frames) noexcept {
    const int32_t nIn = inputChannelsForProcessing();
    const int32_t nOut = outputChannelsForProcessing();
    const int32_t n = std::max(nIn, nOut);
    for (int32_t f = 0; f < frames; ++f) {
        if (nOut > 0) {
            for (int32_t k = 0; k < n; ++k) {
                // With no input at all the outputs get silence rather than stale samples.
                *out[k % nOut] = nIn > 0 ? *in[k % nIn] : 0.0f;
            }
        }
        for (int32_t k = 0; k < nIn; ++k) in[k] += inStride;
        for (int32_t k = 0; k < nOut; ++k) out[k] += outStride;
    }
}

}  // namespace corvane
