#pragma once
// HeadphonesEffect: the room reverb for headphones as an effect of the framework. It owns
// the reverb engine (delay memory included) and its four parameters (headphones_parameters.h)
// by value, blends the
// engine's reverberation with the dry input under "Virtual room", applies "Output gain"
// with a level compensation, honours bypass, and offers jetAudio a stereo widening through
// host commands.
//
// Formats: one or two input channels, two output channels, 4000 ... 192000 Hz.
//
// The object is large (over a megabyte) and is only created on the heap, by create(). It is
// ended through destroy(flags) like every object that hosts see; Owned<HeadphonesEffect>
// (framework/owned.h) does that for the library's own code.

#include <cstdint>

#include "effects/headphones_parameters.h"
#include "engine/reverb_engine.h"
#include "framework/block_effect.h"
#include "framework/parameter.h"

namespace corvane {

class HeadphonesEffect final : public BlockEffect {
public:
    // Parameter indices, in construction order (effects/headphones_parameters.h).
    static constexpr int32_t kRoom = HeadphonesParameterIndex::Room;
    static constexpr int32_t kGain = HeadphonesParameterIndex::Gain;
    static constexpr int32_t kWidthEnable = HeadphonesParameterIndex::WidthEnable;
    static constexpr int32_t kWidth = HeadphonesParameterIndex::Width;

    // Engine settings of this effect: input gain 8.0 (Q20), lines and taps at half their
    // 48000 Hz lengths (Q23).
    static constexpr int32_t kEngineInputGain = 0x800000;
    static constexpr int32_t kEngineLineScale = 0x400000;
    static constexpr int32_t kEngineTapScale = 0x400000;

    // Frames the engine runs per pass through the scratch buffers below, when the host's
    // layout needs them (separate channels, strides, a buffer processed in place): enough that
    // the blocks hosts usually send reach the engine in one call, since each call has a fixed
    // set-up cost, and small enough that the buffers stay in the processor's cache.
    static constexpr int32_t kChunkFrames = 1024;

    // A new effect with its parameters, keys and capabilities registered and the engine set
    // up for 44100 Hz, owned by the caller (destroy(1) ends it). Null when memory runs out,
    // including an effect that could not register all of its parts. Never throws.
    static HeadphonesEffect* create() noexcept;
    ~HeadphonesEffect() = default;

    EffectInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;  // 0
    // 41: sets the engine up again for the current rate (truncated to whole Hz) and clears
    // the delay lines and filter states. Returns 1.
    int32_t CORVANE_SLOT_CALL reset() noexcept override;
    // 44: "jaud_set_200"/"jaud_get_200" write/read the width switch, "jaud_set_201"/
    // "jaud_get_201" the width in percent. 1 for these keys, 0 (value untouched) otherwise.
    int32_t CORVANE_SLOT_CALL command(const char* key, int32_t* value) noexcept override;
    // 55: a new sample rate restarts the engine; returns reset().
    int32_t CORVANE_SLOT_CALL onSampleRateChanged() noexcept override;
    // 61: 4000 ... 192000 Hz; mono -> stereo; stereo -> stereo.
    void CORVANE_SLOT_CALL describeCapabilities() noexcept override;
    // 62: reads the parameters once, runs the engine over the whole run (unless bypassed),
    // then blends dry and wet, applies gain and compensation, then the optional widening.
    // A mono input feeds both ears. Writes exactly two output channels.
    void CORVANE_SLOT_CALL processBlock(int64_t position, float** in, int32_t inStride,
                                        float** out, int32_t outStride,
                                        int32_t frames) noexcept override;

    // Read-only view of the engine, for checks of its state.
    const ReverbEngine& engineState() const noexcept { return engine; }

private:
    // May throw std::bad_alloc while the parameters register themselves; create() catches it.
    HeadphonesEffect();

    // Whether registration left nothing out (see create()).
    bool isWhole() noexcept;

    // The settings of one run, read once at its start.
    struct Mix {
        float room;
        float makeup;
        float width;
        int32_t widthOn;
        int32_t bypassed;
    };

    // Interleaved stereo input and output that share no sample: the engine writes into the
    // output and the mix works there, the whole run at once.
    void processApart(const float* in, float* out, int32_t frames, const Mix& mix) noexcept;

    // One chunk of the run through the scratch buffers (or in place, when input and output
    // are the same interleaved buffer), the engine and the mix.
    void processChunk(const float* const* in, int32_t inStride, float* const* out,
                      int32_t outStride, int32_t frames, const Mix& mix) noexcept;

    // Blend of dry and wet, gain and compensation, then the optional widening, into `mixed`.
    static void mixInto(const float* dry, const float* wet, float* mixed, int32_t frames,
                        const Mix& mix) noexcept;

    // A parameter of the table, registered with this effect (second bounds absent).
    FloatParameter floatParameter(int32_t index);

    // Members in their fixed order: the engine, then the parameters by index.
    ReverbEngine engine{};
    FloatParameter room = floatParameter(kRoom);
    FloatParameter gain = floatParameter(kGain);
    BoolParameter wydeEnable{this, kHeadphonesParameters[kWidthEnable].name};
    FloatParameter wyde = floatParameter(kWidth);

    // What every engine call would work out from the engine's set-up, made at every reset
    // (the only place the coefficients and the layout change), so that a processing call
    // does not repeat it.
    ReverbPrepared prepared{};

    // Interleaved stereo frames in and out of the engine, one chunk at a time. Part of the
    // object so that processing never allocates and the audio thread's stack stays small.
    float engineIn[2 * kChunkFrames];
    float engineOut[2 * kChunkFrames];
};

}  // namespace corvane
