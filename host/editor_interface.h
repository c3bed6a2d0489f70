#pragma once
// EditorInterface: the table of the editor object a host gets from the factory's createEditor.
// Hosts call it by position (thiscall on i686, every argument 32 bits), so the order below is
// the contract; see framework/abi.h for the rules every such table follows.
//
// Threads: everything except refresh runs on the thread that creates and owns the panel's
// window (the host's user-interface thread). refresh may come from any thread.

#include <windows.h>

#include <cstdint>

#include "framework/abi.h"

namespace corvane {

class EffectBase;
class PluginFactory;

class EditorInterface {
public:
    // 0: ends the editor and its panel object; frees the storage when bit 0 of flags is set;
    // returns the object.
    virtual EditorInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept;
    // 1: the factory that created the editor, or null.
    virtual PluginFactory* CORVANE_SLOT_CALL getFactory() noexcept = 0;
    // 2: the effect to edit (not owned; null detaches); shows its values on a live panel. 1.
    virtual int32_t CORVANE_SLOT_CALL attachEffect(EffectBase* effect) noexcept = 0;
    // 3, 4: the panel's natural size in pixels, measured on a hidden panel built and destroyed
    // for the call; 320 x 240 when the panel cannot be built.
    virtual int32_t CORVANE_SLOT_CALL getWidth() noexcept = 0;
    virtual int32_t CORVANE_SLOT_CALL getHeight() noexcept = 0;
    // 5: unused; 0.
    virtual int32_t CORVANE_SLOT_CALL reservedA() noexcept = 0;
    // 6: constant text for the host's caption: the plug-in's full name.
    virtual const char* CORVANE_SLOT_CALL getTitle() noexcept = 0;
    // 7: builds the panel as a child of `parent` at x, y; a width or height <= 0 takes the
    // natural one. Replaces any earlier panel. 1, also when no window could be made.
    virtual int32_t CORVANE_SLOT_CALL createPanel(HWND parent, int32_t x, int32_t y,
                                                  int32_t width, int32_t height) noexcept = 0;
    // 8: shows the effect's current values on the panel; from another thread the update is
    // posted to the panel's thread and the caller does not wait. 1.
    virtual int32_t CORVANE_SLOT_CALL refresh() noexcept = 0;
    // 9: unused; 0.
    virtual int32_t CORVANE_SLOT_CALL reservedB(int32_t first, int32_t second) noexcept = 0;

protected:
    EditorInterface() = default;
    ~EditorInterface() = default;
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;
    EditorInterface(const EditorInterface&) = default;
    EditorInterface& operator=(const EditorInterface&) = default;
};

}  // namespace corvane
