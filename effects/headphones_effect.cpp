#include "effects/headphones_effect.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/abi.h"
#include "framework/capability_record.h"

namespace corvane {

namespace {

// Share of the side signal added to each ear at full width.
constexpr float kWidthShare = 0.4f;

// A host sample that is not a number or infinite is heard as silence: passed through the dry
// path it would make the output not a number (infinity minus infinity in the blend). Finite
// samples pass unchanged, so every finite result stays bit for bit what it was. Written on
// the bits so that the blend loop still vectorizes.
inline float finiteOrSilence(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u ? v : 0.0f;
}

// Two channels stored as consecutive interleaved stereo frames, the layout of the scratch
// buffers, so a chunk moves with one copy.
bool isInterleavedPair(const float* left, const float* right, int32_t stride) {
    return stride == 2 && right == left + 1;
}

// Whether `samples` floats at `a` and at `b` share none. Compared as addresses, since the
// host's buffers are unrelated arrays.
bool apart(const float* a, const float* b, size_t samples) {
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const std::uintptr_t bytes = samples * sizeof(float);
    return x + bytes <= y || y + bytes <= x;
}

// Separate channel buffers (stride 1, as LV2 hosts pass them) to interleaved frames and
// back, four frames at a time where SSE2 is there; plain copies otherwise.
void interleave(const float* left, const float* right, float* frames, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128 l = _mm_loadu_ps(left + i);
        const __m128 r = _mm_loadu_ps(right + i);
        _mm_storeu_ps(frames + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(frames + 2 * i + 4, _mm_unpackhi_ps(l, r));
    }
#endif
    for (; i < count; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
}

void deinterleave(const float* frames, float* left, float* right, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128 a = _mm_loadu_ps(frames + 2 * i);
        const __m128 b = _mm_loadu_ps(frames + 2 * i + 4);
        _mm_storeu_ps(left + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
#endif
    for (; i < count; ++i) {
        left[i] = frames[2 * i];
        right[i] = frames[2 * i + 1];
    }
}

float* advanced(float* p, int32_t frames, int32_t stride) {
    return p + static_cast<std::ptrdiff_t>(frames) * stride;
}

}  // namespace

FloatParameter HeadphonesEffect::floatParameter(int32_t index) {
    const HeadphonesParameter& p = kHeadphonesParameters[static_cast<size_t>(index)];
    return FloatParameter(this, p.name, p.defaultValue, p.min, p.max, p.step, kAbsentFloat,
                          kAbsentFloat, p.intAttribute, p.floatAttribute);
}

HeadphonesEffect::HeadphonesEffect() {
    Parameter* const byIndex[] = {&room, &gain, &wydeEnable, &wyde};
    static_assert(sizeof byIndex / sizeof byIndex[0] == kHeadphonesParameters.size());
    for (size_t i = 0; i < kHeadphonesParameters.size(); ++i) {
        byIndex[i]->flags = kHeadphonesParameters[i].flags;
        registerParameterKey(byIndex[i], kHeadphonesParameters[i].key);
    }

    describeCapabilities();
    setChannelCount(0, 2);
    setChannelCount(1, 2);
    setSampleRate(44100.0f);
    reset();
}

// destroy() frees with the plain ::operator delete, which only matches plain `new`.
static_assert(alignof(HeadphonesEffect) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

HeadphonesEffect* HeadphonesEffect::create() noexcept {
    HeadphonesEffect* effect = nullptr;
    try {
        // The parameters' registration may throw std::bad_alloc; `new` then frees the storage.
        effect = new (std::nothrow) HeadphonesEffect();
    } catch (...) {
        return nullptr;
    }
    if (effect == nullptr) return nullptr;
    if (!effect->isWhole()) {
        effect->destroy(1);
        return nullptr;
    }
    return effect;
}

// The constructor cannot report every allocation failure: registering a key or a capability
// record that finds no memory leaves the entry out and carries on. Such an effect would quietly
// misbehave (a host could not find "room", or would be told 48000 Hz is not supported), so
// create() treats it like a failed allocation.
bool HeadphonesEffect::isWhole() noexcept {
    const auto count = static_cast<int32_t>(kHeadphonesParameters.size());
    if (parameterCount() != count) return false;
    for (int32_t index = 0; index < count; ++index) {
        if (findParameter(kHeadphonesParameters[static_cast<size_t>(index)].key) != index)
            return false;
    }
    return supportsSampleRate(44100.0f) == 1 && supportsChannels(0, 1, 2) == 1 &&
           supportsChannels(0, 2, 2) == 1;
}

EffectInterface* HeadphonesEffect::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

int32_t HeadphonesEffect::reset() noexcept {
    // Only rates the capability list accepts get here (3999.0 ... 192001.0); the guard keeps
    // the conversion defined for anything else.
    const float rateHz = getSampleRate();
    const int rate = (rateHz > -2147483648.0f && rateHz < 2147483648.0f)
                         ? static_cast<int>(rateHz)
                         : 0;
    if (reverbInit(engine, rate) == 0) {
        // The engine refuses a rate outside its limits and keeps the one it had. A reset
        // still has to restart the tail from silence, so clear the filter states that
        // reverbInit would have cleared; reverbLayout below clears the lines.
        engine.hpInPrev = 0;
        engine.hpOutPrev = 0;
        engine.lpOutPrev = 0;
    }
    engine.inputGain = kEngineInputGain;
    engine.lineScale = kEngineLineScale;
    engine.tapScale = kEngineTapScale;
    const int32_t laidOut = reverbLayout(engine);
    reverbPrepare(engine, prepared);
    return laidOut;
}

int32_t HeadphonesEffect::command(const char* key, int32_t* value) noexcept {
    if (key == nullptr || value == nullptr) return 0;
    if (std::strcmp(key, "jaud_set_200") == 0) {
        wydeEnable.setIntValue(*value);
        return 1;
    }
    if (std::strcmp(key, "jaud_get_200") == 0) {
        *value = wydeEnable.intValue();
        return 1;
    }
    if (std::strcmp(key, "jaud_set_201") == 0) {
        wyde.setValue(static_cast<float>(static_cast<double>(*value) * 0.01));
        return 1;
    }
    if (std::strcmp(key, "jaud_get_201") == 0) {
        // The parameter clamps to 0 ... 1, so the percentage always fits.
        *value = static_cast<int32_t>(std::floor(static_cast<double>(wyde.value()) * 100.0 + 0.5));
        return 1;
    }
    return 0;
}

int32_t HeadphonesEffect::onSampleRateChanged() noexcept { return reset(); }

void HeadphonesEffect::describeCapabilities() noexcept {
    addCapability(CapabilityKind::SampleRateRange, 0, 0, 4000.0f, 192000.0f);
    addCapability(CapabilityKind::MainChannels | CapabilityKind::PreferredForOutput, 1, 2, 0.0f,
                  0.0f);
    addCapability(CapabilityKind::MainChannels | CapabilityKind::PreferredForInput |
                      CapabilityKind::PreferredForOutput,
                  2, 2, 0.0f, 0.0f);
}

void HeadphonesEffect::processBlock(int64_t, float** in, int32_t inStride, float** out,
                                    int32_t outStride, int32_t frames) noexcept {
    // Every value another thread may change is read once, here, for the whole run, straight
    // from the stored words rather than through the slots (a short run would feel the calls).
    const int32_t inputs = channelCount[0];
    const float r = room.current();
    const float makeup =
        static_cast<float>(static_cast<double>(gain.current()) * (1.0 - static_cast<double>(r) * 0.4));
    const Mix mix{r, makeup, wyde.current(), wydeEnable.current(), currentBypass()};

    // A mono input feeds both ears from the same samples.
    const float* source[2] = {in[0], inputs == 1 ? in[0] : in[1]};
    float* sink[2] = {out[0], out[1]};
    if (frames > 0 && isInterleavedPair(source[0], source[1], inStride) &&
        isInterleavedPair(sink[0], sink[1], outStride) &&
        apart(source[0], sink[0], 2 * static_cast<size_t>(frames))) {
        // The usual host layout: the engine writes its output where the mix goes, and the
        // mix then works there in place, so the whole run is one engine call however long.
        processApart(source[0], sink[0], frames, mix);
    } else {
        for (int32_t done = 0; done < frames;) {
            const int32_t n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
            processChunk(source, inStride, sink, outStride, n, mix);
            for (const float*& p : source) p += static_cast<std::ptrdiff_t>(n) * inStride;
            for (float*& p : sink) p = advanced(p, n, outStride);
            done += n;
        }
    }

    // processEvents continues the next run from these pointers.
    if (frames > 0) {
        const int32_t valid = inputChannelsForProcessing();
        for (int32_t k = 0; k < valid; ++k) in[k] = advanced(in[k], frames, inStride);
        out[0] = advanced(out[0], frames, outStride);
        out[1] = advanced(out[1], frames, outStride);
    }
}

// Blend, gain and compensation: the same expression for both ears, sample by sample, so the
// interleaved loop vectorizes without changing a single result. Only the host's samples need
// the guard: the engine's are fixed-point values scaled down, always finite. Bypass replaces
// only the engine: the wet signal is then the (guarded) dry input itself. `wet` may be
// `mixed`: each sample is read before it is overwritten.
void HeadphonesEffect::mixInto(const float* dry, const float* wet, float* mixed, int32_t frames,
                               const Mix& mix) noexcept {
    const size_t samples = 2 * static_cast<size_t>(frames);
    const float r = mix.room;
    const float makeup = mix.makeup;
    if (mix.bypassed == 0) {
        for (size_t j = 0; j < samples; ++j) {
            const float d = finiteOrSilence(dry[j]);
            mixed[j] = (d + (wet[j] - d) * r) * makeup;
        }
    } else {
        for (size_t j = 0; j < samples; ++j) {
            const float d = finiteOrSilence(dry[j]);
            mixed[j] = (d + (d - d) * r) * makeup;
        }
    }
    if (mix.widthOn != 0) {
        const float width = mix.width;
        for (int32_t i = 0; i < frames; ++i) {
            const float side = (mixed[2 * i] - mixed[2 * i + 1]) * width * kWidthShare;
            mixed[2 * i] = mixed[2 * i] + side;
            mixed[2 * i + 1] = mixed[2 * i + 1] - side;
        }
    }
}

void HeadphonesEffect::processApart(const float* in, float* out, int32_t frames,
                                    const Mix& mix) noexcept {
    if (mix.bypassed == 0) reverbProcessPrepared(engine, prepared, in, out, frames);
    mixInto(in, out, out, frames, mix);
}

void HeadphonesEffect::processChunk(const float* const* in, int32_t inStride, float* const* out,
                                    int32_t outStride, int32_t frames, const Mix& mix) noexcept {
    const size_t samples = 2 * static_cast<size_t>(frames);

    // Interleaved stereo buffers that are one and the same are read and written where they
    // are: the engine reads the whole chunk before the mix writes any of it, and the mix reads
    // each sample before it overwrites it. Any other layout, including a partial overlap, is
    // gathered into the effect's own buffer first.
    const bool inPlace = isInterleavedPair(in[0], in[1], inStride) &&
                         isInterleavedPair(out[0], out[1], outStride) && in[0] == out[0];
    const float* dry = engineIn;
    if (inPlace) {
        dry = in[0];
    } else if (isInterleavedPair(in[0], in[1], inStride)) {
        std::memcpy(engineIn, in[0], samples * sizeof(float));
    } else if (inStride == 1) {
        interleave(in[0], in[1], engineIn, frames);
    } else {
        for (int32_t i = 0; i < frames; ++i) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * inStride;
            engineIn[2 * i] = in[0][at];
            engineIn[2 * i + 1] = in[1][at];
        }
    }

    float* mixed = inPlace ? out[0] : engineOut;
    if (mix.bypassed == 0) reverbProcessPrepared(engine, prepared, dry, engineOut, frames);
    mixInto(dry, engineOut, mixed, frames, mix);
    if (inPlace) return;

    if (isInterleavedPair(out[0], out[1], outStride)) {
        std::memcpy(out[0], mixed, samples * sizeof(float));
    } else if (outStride == 1) {
        deinterleave(mixed, out[0], out[1], frames);
    } else {
        for (int32_t i = 0; i < frames; ++i) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * outStride;
            out[0][at] = mixed[2 * i];
            out[1][at] = mixed[2 * i + 1];
        }
    }
}

}  // namespace corvane
