// The headphones effect as an LV2 plug-in. The instance owns one HeadphonesEffect and drives
// it through the effect interface, the way every other host does: the sample rate at
// instantiation, reset at activation, parameter values and bypass from the control ports, and
// processEvents over each run.
//
// Threads, as LV2 assigns them:
//  - instantiate, cleanup: the instantiation class; they may allocate (the effect, with the
//    engine's delay memory, is created here and nowhere else).
//  - activate, deactivate: the instantiation class too; activate restarts the tail.
//  - connect_port, run: the audio class; they take no lock and allocate nothing.

#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "effects/headphones_effect.h"
#include "framework/effect_interface.h"
#include "framework/owned.h"
#include "lv2/plugin_ports.h"

namespace corvane::lv2 {
namespace {

// The rates the engine is set up for, in whole hertz; instantiate refuses any other.
constexpr double kMinRate = 4000.0;
constexpr double kMaxRate = 192000.0;

// The effect runs at most this many frames per processEvents call (its frame count is a
// 32-bit signed number; LV2's is unsigned).
constexpr uint32_t kMaxFramesPerCall = 1u << 30;

using EffectHandle = Owned<EffectInterface>;

struct Instance {
    EffectHandle effect;

    // Port buffers as the host connected them; null until connected.
    const float* audioIn[2] = {};
    float* audioOut[2] = {};
    const float* controls[kPortCount] = {};
    float* latency = nullptr;

    // The control values last handed to the effect, as bits (so that -0 after 0 is handed on
    // too), so that a run whose controls did not move makes no setter calls.
    struct Written {
        bool valid = false;
        uint32_t bits = 0;
    };
    Written written[kParameterPortCount + 1];
};

// The slot of `written` that remembers the enabled port.
constexpr int kWrittenEnabled = kParameterPortCount;

// Whether `value` differs from what `last` holds; remembers it.
bool moved(Instance::Written& last, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (last.valid && last.bits == bits) return false;
    last = {true, bits};
    return true;
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const*) {
    if (!(rate >= kMinRate && rate <= kMaxRate)) return nullptr;

    std::unique_ptr<Instance> instance(new (std::nothrow) Instance());
    if (!instance) return nullptr;
    instance->effect.reset(HeadphonesEffect::create());
    EffectInterface* effect = instance->effect.get();
    if (effect == nullptr) return nullptr;

    // A created effect is whole: stereo in and out, every parameter at its table index. Setting
    // the rate sets the engine up for it.
    if (effect->setSampleRate(static_cast<float>(rate)) == 0) return nullptr;
    return instance.release();
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    Instance& instance = *static_cast<Instance*>(handle);
    float* buffer = static_cast<float*>(data);
    switch (port) {
        case kInLeft: instance.audioIn[0] = buffer; break;
        case kInRight: instance.audioIn[1] = buffer; break;
        case kOutLeft: instance.audioOut[0] = buffer; break;
        case kOutRight: instance.audioOut[1] = buffer; break;
        case kLatency: instance.latency = buffer; break;
        default:
            if (port < kPortCount) instance.controls[port] = buffer;
            break;
    }
}

void activate(LV2_Handle handle) { static_cast<Instance*>(handle)->effect->reset(); }

void run(LV2_Handle handle, uint32_t frames) {
    Instance& instance = *static_cast<Instance*>(handle);
    EffectInterface& effect = *instance.effect;
    if (instance.latency != nullptr) *instance.latency = 0.0f;

    // Each control is read once per run, whatever the host writes meanwhile, and handed on
    // only when it moved. The effect clamps values to its ranges; an unconnected control
    // keeps the value it had.
    for (int k = 0; k < kParameterPortCount; ++k) {
        const float* control = instance.controls[kParameterPorts[k].port];
        if (control == nullptr) continue;
        const float value = *control;
        if (!moved(instance.written[k], value)) continue;
        if (kParameterPorts[k].toggle())
            effect.setParameterIntValue(kParameterPorts[k].parameter, toggleIsOn(value) ? 1 : 0);
        else
            effect.setParameterValue(kParameterPorts[k].parameter, value);
    }
    if (const float* enabled = instance.controls[kEnabled]; enabled != nullptr) {
        const float value = *enabled;
        if (moved(instance.written[kWrittenEnabled], value))
            effect.setBypass(toggleIsOn(value) ? 0 : 1);
    }

    if (instance.audioIn[0] == nullptr || instance.audioOut[0] == nullptr ||
        instance.audioOut[1] == nullptr)
        return;
    // The effect only reads its input channels. A left channel alone feeds both ears, which
    // is what the effect does with a mono input: the engine gets the mean of two equal
    // samples, the dry blend the same sample on each side.
    float* in[2] = {const_cast<float*>(instance.audioIn[0]),
                    const_cast<float*>(instance.audioIn[1] != nullptr ? instance.audioIn[1]
                                                                      : instance.audioIn[0])};
    float* out[2] = {instance.audioOut[0], instance.audioOut[1]};
    while (frames > 0) {
        const uint32_t n = frames < kMaxFramesPerCall ? frames : kMaxFramesPerCall;
        effect.processEvents(0, in, 1, out, 1, nullptr, static_cast<int32_t>(n));
        for (float*& p : in) p += n;
        for (float*& p : out) p += n;
        frames -= n;
    }
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }

const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace
}  // namespace corvane::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &corvane::lv2::kDescriptor : nullptr;
}
