#include "framework/factory/generic_factory.h"

#include <cstring>
#include <new>

#include "effects/headphones_effect.h"
#include "framework/abi.h"
#include "framework/factory/plugin_identity.h"

namespace corvane {

// destroy() frees with the plain ::operator delete, which only matches plain `new`.
static_assert(alignof(HeadphonesEffect) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

namespace {

// The effect's constructor cannot report every allocation failure: registering a key or a
// capability record that finds no memory leaves the entry out and carries on. Such an effect
// would quietly misbehave (a host could not find "room", or would be told 48000 Hz is not
// supported), so the factory treats it like a failed allocation.
bool isWhole(HeadphonesEffect& effect) noexcept {
    static constexpr const char* kKeys[] = {"room", "gain", "wyde_enable", "wyde"};
    if (effect.parameterCount() != 4) return false;
    for (int32_t index = 0; index < 4; ++index) {
        if (effect.findParameter(kKeys[index]) != index) return false;
    }
    return effect.supportsSampleRate(44100.0f) == 1 && effect.supportsChannels(0, 1, 2) == 1 &&
           effect.supportsChannels(0, 2, 2) == 1;
}

}  // namespace

PluginFactory* GenericFactory::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

int32_t GenericFactory::version() noexcept { return kFactoryVersion; }

const char* GenericFactory::infoString(uint32_t index) noexcept {
    return index < kInfoTexts.size() ? kInfoTexts[index] : nullptr;
}

EffectBase* GenericFactory::createEffect() noexcept {
    HeadphonesEffect* effect = nullptr;
    try {
        // The parameters' registration may throw std::bad_alloc; `new` then frees the storage.
        effect = new (std::nothrow) HeadphonesEffect();
    } catch (...) {
        return nullptr;
    }
    if (effect == nullptr) return nullptr;
    if (!isWhole(*effect)) {
        effect->destroy(1);
        return nullptr;
    }
    effect->setFactory(this);
    return effect;
}

EffectEditor* GenericFactory::createEditor() noexcept { return nullptr; }

int32_t GenericFactory::hostGuid(const char* key, Guid* out) noexcept {
    if (key == nullptr || out == nullptr) return 0;
    for (const HostGuidEntry& entry : kHostGuids) {
        if (std::strcmp(key, entry.key) == 0) {
            // The host's buffer need not be aligned for a Guid.
            std::memcpy(static_cast<void*>(out), &entry.guid, sizeof entry.guid);
            return 1;
        }
    }
    return 0;
}

}  // namespace corvane
