/*
 * Answers a host's factory calls: creation goes to the product hook, identity queries are looked
 * up in the constant tables of plugin_identity.h. The object holds no data of its own, so its
 * calls need no particular order.
 */
#include "framework/factory/generic_factory.h"

#include <cstring>

#include "framework/abi.h"
#include "framework/effect_base.h"
#include "framework/factory/plugin_identity.h"
#include "framework/product_hooks.h"

namespace corvane {

PluginFactory* GenericFactory::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

int32_t GenericFactory::version() noexcept { return kFactoryVersion; }

const char* GenericFactory::infoString(uint32_t index) noexcept {
    // The index is unsigned, so a caller's -1 arrives as 4294967295 and fails this single bound
    // check; 7 is the last valid index.
    return index < kInfoTexts.size() ? kInfoTexts[index] : nullptr;
}

EffectBase* GenericFactory::createEffect() noexcept {
    EffectBase* effect = createPluginEffect();
    if (effect != nullptr) effect->setFactory(this);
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
