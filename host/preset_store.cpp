#include "host/preset_store.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <new>

#include "framework/effect_base.h"
#include "framework/plugin_factory.h"
#include "host/record_queue.h"

namespace corvane {

namespace {

// Closes a registry key when the call that opened it returns.
class KeyHandle {
public:
    KeyHandle() = default;
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    ~KeyHandle() {
        if (key != nullptr) RegCloseKey(key);
    }
    HKEY* out() { return &key; }
    HKEY get() const { return key; }

private:
    HKEY key = nullptr;
};

}  // namespace

bool PresetStore::keyPath(EffectBase* effect, char* path, uint32_t capacity) noexcept {
    if (effect == nullptr || path == nullptr || capacity == 0) return false;
    PluginFactory* factory = effect->getFactory();
    if (factory == nullptr) return false;
    const char* id = factory->infoString(InfoIndex::PluginId);
    if (id == nullptr) return false;
    const int written = std::snprintf(path, capacity, "Software\\VESK\\%s", id);
    return written > 0 && static_cast<uint32_t>(written) < capacity;
}

int32_t PresetStore::loadPreset(EffectBase* effect, const char* presetName) noexcept {
    char path[kKeyPathCapacity];
    if (presetName == nullptr || !keyPath(effect, path, sizeof path)) return 0;

    KeyHandle key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), presetName, nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        return 0;
    }
    // The value's type is not checked: whatever it holds is parsed as a packed sequence.
    // If the value changes between the two queries, the second one fails (it grew) or
    // reports the smaller size; either way only bytes actually read are parsed.
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!data) return 0;
    if (RegQueryValueExA(key.get(), presetName, nullptr, nullptr, data.get(), &size) !=
        ERROR_SUCCESS) {
        return 0;
    }

    RecordQueue given, discarded;
    RecordQueue::pair(given, discarded);
    given.loadPacked(data.get(), size);  // a fault keeps the whole records before it
    data.reset();
    effect->loadState(&given);
    return 1;
}

int32_t PresetStore::savePreset(EffectBase* effect, const char* presetName) noexcept {
    if (effect == nullptr || presetName == nullptr) return 0;
    RecordQueue given, collected;
    RecordQueue::pair(given, collected);
    effect->saveState(&given);

    char path[kKeyPathCapacity];
    if (!keyPath(effect, path, sizeof path)) return 0;
    KeyHandle key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, key.out(), nullptr) != ERROR_SUCCESS) {
        return 0;
    }

    // A set with a record missing would overwrite a good preset with a damaged one.
    if (given.failedAppends() != 0) return 0;
    uint32_t size = 0;
    if (!collected.pack(nullptr, &size)) return 0;
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!data) return 0;
    collected.pack(data.get(), nullptr);

    // RegSetValueExA replaces an earlier value of that name as a whole or not at all.
    return RegSetValueExA(key.get(), presetName, 0, REG_BINARY, data.get(), size) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

}  // namespace corvane
