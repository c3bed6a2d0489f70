// The product's answer to the framework's createPluginEditor (framework/factory/plugin_editor.h)
// in the Windows build: the headphones effect's editor panel.
#include "framework/factory/plugin_editor.h"

#include <new>

#include "host/effect_editor.h"

namespace corvane {

EffectEditor* createPluginEditor(PluginFactory* factory) noexcept {
    return new (std::nothrow) EffectEditor(factory);
}

}  // namespace corvane
