#pragma once
// What the framework's final factory needs from the product for createEditor. The framework
// only declares it; the product defines it (the Windows build: the editor panel in host/; the
// native build, which has no windows: an answer of null).

#include "framework/plugin_factory.h"

namespace corvane {

// A new editor that knows `factory`, owned by the caller (released with its destroy(1)); null
// when the product has no editor or memory runs out. Never throws.
EffectEditor* createPluginEditor(PluginFactory* factory) noexcept;

}  // namespace corvane
