#pragma once
// PluginFactory: the object get_vesk hands out. It describes the plug-in and creates its
// effect and editor. Only the abstract interface lives here.

#include <cstddef>
#include <cstdint>

#include "framework/abi.h"

namespace corvane {

class EffectBase;
class EffectEditor;  // the editor object; defined with the editor panel

// A GUID in the platform's layout: 32-bit, two 16-bit and eight single-byte fields.
struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);
static_assert(offsetof(Guid, data2) == 4);
static_assert(offsetof(Guid, data3) == 6);
static_assert(offsetof(Guid, data4) == 8);

// What infoString(index) answers for each index.
namespace InfoIndex {
inline constexpr uint32_t PluginId = 0;     // name of the preset store's registry key
inline constexpr uint32_t FullName = 1;     // captions, message-box titles
inline constexpr uint32_t Version = 2;
inline constexpr uint32_t ShortName = 3;
inline constexpr uint32_t Maker = 4;        // jetAudio plug-in information
inline constexpr uint32_t WebAddress = 5;
inline constexpr uint32_t Description = 6;  // jetAudio plug-in information
inline constexpr uint32_t RightsNotice = 7;
}  // namespace InfoIndex

class PluginFactory {
public:
    // 0: ends the factory; frees the storage when bit 0 of flags is set; returns the object.
    virtual PluginFactory* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept = 0;
    // 1: the factory interface version, 256.
    virtual int32_t CORVANE_SLOT_CALL version() noexcept = 0;
    // 2: constant information text for an InfoIndex (0-7), null above.
    virtual const char* CORVANE_SLOT_CALL infoString(uint32_t index) noexcept = 0;
    // 3: a new effect owned by the caller (released with its destroy(1)), or null.
    virtual EffectBase* CORVANE_SLOT_CALL createEffect() noexcept = 0;
    // 4: a new editor owned by the caller, or null.
    virtual EffectEditor* CORVANE_SLOT_CALL createEditor() noexcept = 0;
    // 5: writes the GUID registered for a host key; 1 if the key is known, else 0.
    virtual int32_t CORVANE_SLOT_CALL hostGuid(const char* key, Guid* out) noexcept = 0;

protected:
    PluginFactory() = default;
    ~PluginFactory() = default;
    PluginFactory(const PluginFactory&) = default;
    PluginFactory& operator=(const PluginFactory&) = default;
};

}  // namespace corvane
