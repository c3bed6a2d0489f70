#include "framework/factory/corvane_factory.h"

#include "framework/abi.h"
#include "framework/product_hooks.h"

namespace corvane {

PluginFactory* CorvaneFactory::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

// The only difference from a GenericFactory: the product's editor, which knows this factory.
EffectEditor* CorvaneFactory::createEditor() noexcept { return createPluginEditor(this); }

}  // namespace corvane
