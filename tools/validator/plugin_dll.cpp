/*
 * Loads the DLL and drives its factories and effects by slot position. load has to succeed before
 * a factory can be made. Each RawEffect then makes its own factory and effect and ends both, so it
 * must be gone before its PluginDll, whose destructor unloads the code they run.
 */
#include "tools/validator/plugin_dll.h"

namespace corvane::validator {

PluginDll::~PluginDll() {
    if (handle != nullptr) FreeLibrary(handle);
}

bool PluginDll::load(const std::string& path, std::string* error) {
    handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        *error = "LoadLibrary(" + path + ") failed with error " + std::to_string(GetLastError());
        return false;
    }
    getVesk = reinterpret_cast<vesk_host::GetVeskFunction>(
        reinterpret_cast<void*>(GetProcAddress(handle, "get_vesk")));
    // Both entries must be there; jetAudio's is called through the jetAudio client.
    if (getVesk == nullptr || GetProcAddress(handle, "JPluginCreate") == nullptr) {
        *error = path + " lacks the export get_vesk or JPluginCreate";
        // The handle stays set after this failure, and the destructor frees it.
        return false;
    }
    return true;
}

std::string PluginDll::pluginId() const {
    void* factory = createFactory();
    if (factory == nullptr) return {};
    const char* id = callSlot<const char*>(factory, factory_slot::infoString, uint32_t{0});
    // Copied before the factory is destroyed, as the characters may belong to it.
    std::string text = id != nullptr ? id : "";
    callSlot<void*>(factory, factory_slot::destroy, int32_t{1});
    return text;
}

RawEffect::RawEffect(const PluginDll& dll) {
    factory = dll.createFactory();
    if (factory != nullptr) effect = callSlot<void*>(factory, factory_slot::createEffect);
}

RawEffect::~RawEffect() {
    if (effect != nullptr) callSlot<void*>(effect, effect_slot::destroy, int32_t{1});
    if (factory != nullptr) callSlot<void*>(factory, factory_slot::destroy, int32_t{1});
}

bool RawEffect::prepare(float rate, int32_t inputs, int32_t maxBlock) {
    // Asks for the given inputs with two outputs before any setting is changed.
    if (callSlot<int32_t>(effect, effect_slot::supportsChannels, uint32_t{0}, inputs,
                          int32_t{2}) == 0)
        return false;
    if (callSlot<int32_t>(effect, effect_slot::supportsSampleRate, rate) == 0) return false;
    setSampleRate(rate);
    setChannelCount(0, inputs);
    setChannelCount(1, 2);
    // The block size is only ever raised; a larger one is left alone.
    if (callSlot<int32_t>(effect, effect_slot::getMaxBlockSize) < maxBlock)
        callSlot<int32_t>(effect, effect_slot::setMaxBlockSize, maxBlock);
    reset();
    return getChannelCount(0) == inputs;
}

}  // namespace corvane::validator
