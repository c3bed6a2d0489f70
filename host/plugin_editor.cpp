// The product's answer to the framework's createPluginEditor (framework/product_hooks.h)
// in the Windows build: the headphones effect's editor panel.
#include "framework/product_hooks.h"

#include <new>

#include "host/effect_editor.h"

namespace corvane {

EffectEditor* createPluginEditor(PluginFactory* factory) noexcept {
    return new (std::nothrow) EffectEditor(factory);
}

}  // namespace corvane
