#pragma once
// GenericFactory: a PluginFactory with every slot implemented for the effect the product
// defines (createPluginEffect, framework/product_hooks.h) and no editor (createEditor returns
// null). CorvaneFactory (corvane_factory.h) derives from it
// and adds the editor; that is the factory get_vesk hands out.

#include <cstdint>

#include "framework/plugin_factory.h"

namespace corvane {

class GenericFactory : public PluginFactory {
public:
    GenericFactory() = default;
    ~GenericFactory() = default;

    // 0. Every class that can be created overrides destroy, because the destructors are not
    // virtual (see framework/abi.h).
    PluginFactory* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;
    int32_t CORVANE_SLOT_CALL version() noexcept override;                        // 1: 256
    const char* CORVANE_SLOT_CALL infoString(uint32_t index) noexcept override;   // 2
    // 3: a new createPluginEffect() that knows this factory; null when memory runs out.
    EffectBase* CORVANE_SLOT_CALL createEffect() noexcept override;
    EffectEditor* CORVANE_SLOT_CALL createEditor() noexcept override;             // 4: null
    // 5: a null key, an unknown key or a null `out` answer 0 and write nothing.
    int32_t CORVANE_SLOT_CALL hostGuid(const char* key, Guid* out) noexcept override;
};

}  // namespace corvane
