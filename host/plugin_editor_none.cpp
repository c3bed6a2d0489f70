// The product's answer to the framework's createPluginEditor (framework/product_hooks.h)
// in the native build: there are no windows, so the plug-in has no editor there.
#include "framework/product_hooks.h"

namespace corvane {

EffectEditor* createPluginEditor(PluginFactory*) noexcept { return nullptr; }

}  // namespace corvane
