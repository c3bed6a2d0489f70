#include "framework/factory/corvane_factory.h"

#include "framework/abi.h"

namespace corvane {

PluginFactory* CorvaneFactory::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

// The editor panel's object (EffectEditor) does not exist yet. When it does, this is the one
// place that creates it: `new (std::nothrow)` an editor that knows this factory, null when
// memory runs out, no exception out of the slot. Until then the plug-in has no editor, like a
// GenericFactory.
EffectEditor* CorvaneFactory::createEditor() noexcept { return nullptr; }

}  // namespace corvane
