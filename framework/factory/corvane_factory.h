#pragma once
// CorvaneFactory: the factory of this library, the one get_vesk creates. It is the generic
// factory plus the editor of the headphones effect.

#include <cstdint>

#include "framework/factory/generic_factory.h"

namespace corvane {

class CorvaneFactory final : public GenericFactory {
public:
    CorvaneFactory() = default;
    ~CorvaneFactory() = default;

    PluginFactory* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;  // 0
    // 4: a new editor owned by the caller, or null.
    EffectEditor* CORVANE_SLOT_CALL createEditor() noexcept override;
};

// One pointer: the table and nothing else.
static_assert(sizeof(CorvaneFactory) == sizeof(void*));

}  // namespace corvane
