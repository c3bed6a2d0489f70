#pragma once
// The DLL under test as an outside host sees it: LoadLibrary, its two exports, and objects
// known only as tables of thiscall functions called by position (tools/vesk_host/raw_slots.h
// holds the host's copy of the slot numbers). Nothing of the plug-in's own headers is used.
//
// i686 Windows only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "raw_slots.h"

namespace corvane::validator {

using vesk_host::callSlot;
namespace effect_slot = vesk_host::effect_slot;
namespace factory_slot = vesk_host::factory_slot;
namespace editor_slot = vesk_host::editor_slot;

class PluginDll {
public:
    PluginDll() = default;
    PluginDll(const PluginDll&) = delete;
    PluginDll& operator=(const PluginDll&) = delete;
    ~PluginDll();

    // False with a message when the DLL or one of its exports is missing.
    bool load(const std::string& path, std::string* error);
    HMODULE module() const { return handle; }

    // get_vesk(0): a new factory, or null.
    void* createFactory() const { return callGetVesk(0); }
    void* callGetVesk(int32_t request) const {
        return getVesk != nullptr ? getVesk(request) : nullptr;
    }
    // The plug-in id (infoString(0) of a factory): the name of its preset key. Empty when
    // there is no factory.
    std::string pluginId() const;

private:
    HMODULE handle = nullptr;
    vesk_host::GetVeskFunction getVesk = nullptr;
};

// One effect and the factory that made it, ended in the order hosts end them (effect first).
class RawEffect {
public:
    explicit RawEffect(const PluginDll& dll);
    RawEffect(const RawEffect&) = delete;
    RawEffect& operator=(const RawEffect&) = delete;
    ~RawEffect();

    bool valid() const { return effect != nullptr; }
    void* object() const { return effect; }

    // Format set-up in the order hosts use: rate, channels, block size, reset.
    bool prepare(float rate, int32_t inputs, int32_t maxBlock);

    int32_t processEvents(int64_t position, float* const* in, int32_t inStride,
                          float* const* out, int32_t outStride, void* records, int32_t frames) {
        return callSlot<int32_t>(effect, effect_slot::processEvents, position, in, inStride, out,
                                 outStride, records, frames);
    }
    int32_t parameterCount() { return callSlot<int32_t>(effect, effect_slot::parameterCount); }
    void setParameterValue(int32_t index, float value) {
        callSlot<void>(effect, effect_slot::setParameterValue, index, value);
    }
    float getParameterValue(int32_t index) {
        return callSlot<float>(effect, effect_slot::getParameterValue, index);
    }
    void setParameterIntValue(int32_t index, int32_t value) {
        callSlot<void>(effect, effect_slot::setParameterIntValue, index, value);
    }
    int32_t getParameterIntValue(int32_t index) {
        return callSlot<int32_t>(effect, effect_slot::getParameterIntValue, index);
    }
    float parameterRange(int32_t index, int32_t kind) {
        return callSlot<float>(effect, effect_slot::parameterRange, index, kind);
    }
    int32_t setBypass(int32_t flag) { return callSlot<int32_t>(effect, effect_slot::setBypass, flag); }
    int32_t getBypass() { return callSlot<int32_t>(effect, effect_slot::getBypass); }
    int32_t command(const char* key, int32_t* value) {
        return callSlot<int32_t>(effect, effect_slot::command, key, value);
    }
    int32_t loadState(void* list) { return callSlot<int32_t>(effect, effect_slot::loadState, list); }
    int32_t saveState(void* list) { return callSlot<int32_t>(effect, effect_slot::saveState, list); }
    int32_t setSampleRate(float rate) {
        return callSlot<int32_t>(effect, effect_slot::setSampleRate, rate);
    }
    float getSampleRate() { return callSlot<float>(effect, effect_slot::getSampleRate); }
    void setChannelCount(uint32_t port, int32_t count) {
        callSlot<void>(effect, effect_slot::setChannelCount, port, count);
    }
    int32_t getChannelCount(uint32_t port) {
        return callSlot<int32_t>(effect, effect_slot::getChannelCount, port);
    }
    int32_t reset() { return callSlot<int32_t>(effect, effect_slot::reset); }

private:
    void* factory = nullptr;
    void* effect = nullptr;
};

}  // namespace corvane::validator
