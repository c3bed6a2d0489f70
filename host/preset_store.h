#pragma once
// PresetStore: an effect's complete state (every parameter value and the bypass switch) as a
// named REG_BINARY value under HKEY_CURRENT_USER\Software\VESK\<plug-in id>, the plug-in id
// being infoString(InfoIndex::PluginId) of the effect's factory. The value holds the effect's
// saveState records in RecordQueue's packed form.
//
// No state between calls: each call opens and closes its key and makes its own pair of
// queues. Uses from the effect only getFactory, loadState and saveState.

#include <cstdint>

namespace corvane {

class EffectBase;

class PresetStore {
public:
    // Hands the value `presetName` to the effect's loadState. 1 when the value was read and
    // handed over (an empty or unparsable value hands over whatever whole records precede
    // the fault, possibly none); 0 when the key or the value could not be read.
    static int32_t loadPreset(EffectBase* effect, const char* presetName) noexcept;

    // Writes the effect's saveState records as the value `presetName`, creating the key when
    // needed. 1 when the value was written. 0 when the key cannot be created or the value
    // not written, and, writing nothing, when the effect's set could not be collected or
    // packed completely (out of memory): an earlier value of that name is then left as it was.
    static int32_t savePreset(EffectBase* effect, const char* presetName) noexcept;

    // The key path "Software\VESK\<plug-in id>" into `path`; false when the effect has no
    // factory or id, or the path does not fit.
    static bool keyPath(EffectBase* effect, char* path, uint32_t capacity) noexcept;

    // Room for "Software\VESK\" and a plug-in id of the registry's longest key name.
    static constexpr uint32_t kKeyPathCapacity = 14 + 255 + 1;
};

}  // namespace corvane
