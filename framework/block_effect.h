#pragma once
// BlockEffect: the processing frame. processEvents splits a host block at the times of its
// records and hands each run to processBlock (slot 62), which concrete effects override.

#include <cstdint>

#include "framework/effect_base.h"

namespace corvane {

class BlockEffect : public EffectBase {
public:
    // Channel pointers per side that processEvents hands to processBlock.
    static constexpr int32_t kMaxChannelsPerSide = 4;

    int32_t CORVANE_SLOT_CALL processModes() noexcept override;  // 33: 1
    int32_t CORVANE_SLOT_CALL processEvents(int64_t position, float* const* in,
                                            int32_t inStride, float* const* out,
                                            int32_t outStride, RecordList* records,
                                            int32_t frames) noexcept override;  // 46
    // 47, 48: process nothing, return 0.
    int32_t CORVANE_SLOT_CALL processAlternateA(int64_t position, float* const* in,
                                                int32_t inStride, float* const* out,
                                                int32_t outStride, RecordList* records,
                                                int32_t frames) noexcept override;
    int32_t CORVANE_SLOT_CALL processAlternateB(int64_t position, float* const* in,
                                                int32_t inStride, float* const* out,
                                                int32_t outStride, RecordList* records,
                                                int32_t frames) noexcept override;

    // 62 [audio, from processEvents]: processes one run of `frames` frames starting at
    // `position`. `in` and `out` hold kMaxChannelsPerSide channel pointers each (as many valid
    // as ports 0 and 1 have channels); every override must leave each valid pointer advanced
    // by frames * stride, because the next run continues from them. The default copies inputs
    // to outputs (output k mod nOut receives input k mod nIn).
    virtual void CORVANE_SLOT_CALL processBlock(int64_t position, float** in, int32_t inStride,
                                                float** out, int32_t outStride,
                                                int32_t frames) noexcept;

protected:
    BlockEffect() = default;
    ~BlockEffect() = default;

    // Channel counts of ports 0 and 1, limited to the pointer arrays of processEvents.
    int32_t inputChannelsForProcessing() const noexcept;
    int32_t outputChannelsForProcessing() const noexcept;
};

}  // namespace corvane
