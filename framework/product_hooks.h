#pragma once
// What the framework needs from the product built on it. The framework declares these
// functions and calls them; the product defines each exactly once (this plug-in: the
// headphones effect, in effects/plugin_effect.cpp; its editor, in host/plugin_editor.cpp, and
// natively, where there are no windows, host/plugin_editor_none.cpp). So the framework never includes the
// product, and a program that links the framework's factory also links the library that
// defines them (the corvane_plugin target does both). A test of the framework alone defines
// its own.
//
// Each hook creates an object on the heap for the factory, which hands it to the host: the
// caller owns it and ends it with destroy(1). None throws; null means out of memory (or an
// object that could not be completed, which is freed before returning).

namespace corvane {

class EffectBase;
class EffectEditor;
class PluginFactory;

// The effect a factory's createEffect() hands out, not yet attached to a factory.
EffectBase* createPluginEffect() noexcept;

// The editor the final factory's createEditor() hands out, knowing `factory`; null also when
// the product has no editor in this build.
EffectEditor* createPluginEditor(PluginFactory* factory) noexcept;

}  // namespace corvane
