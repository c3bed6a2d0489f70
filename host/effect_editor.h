#pragma once
// EffectEditor: the editor object of the headphones effect, handed to hosts by the factory's
// createEditor. It knows its factory, refers to (does not own) the effect it edits, and owns
// the EditorWindow of its current panel.
//
// The panel window belongs to the thread that called createPanel. refresh and attachEffect
// from any other thread post the update to that thread and return without waiting; every other
// slot is for the panel's thread (or for a time when there is no panel).

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/editor_interface.h"

namespace corvane {

class EditorWindow;

class EffectEditor final : public EditorInterface {
public:
    // No effect, no panel.
    explicit EffectEditor(PluginFactory* factory) noexcept;

    EditorInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;   // 0
    PluginFactory* CORVANE_SLOT_CALL getFactory() noexcept override;               // 1
    int32_t CORVANE_SLOT_CALL attachEffect(EffectBase* effect) noexcept override;  // 2
    int32_t CORVANE_SLOT_CALL getWidth() noexcept override;                        // 3
    int32_t CORVANE_SLOT_CALL getHeight() noexcept override;                       // 4
    int32_t CORVANE_SLOT_CALL reservedA() noexcept override;                       // 5
    const char* CORVANE_SLOT_CALL getTitle() noexcept override;                    // 6
    int32_t CORVANE_SLOT_CALL createPanel(HWND parent, int32_t x, int32_t y, int32_t width,
                                          int32_t height) noexcept override;       // 7
    int32_t CORVANE_SLOT_CALL refresh() noexcept override;                         // 8
    int32_t CORVANE_SLOT_CALL reservedB(int32_t first, int32_t second) noexcept override;  // 9

    // The size getWidth and getHeight answer when the panel cannot be built.
    static constexpr int32_t kFallbackWidth = 320;
    static constexpr int32_t kFallbackHeight = 240;
    static constexpr const char* kNoFactoryTitle = "atlmfcgui: pfactory=0";

    EffectEditor(const EffectEditor&) = delete;
    EffectEditor& operator=(const EffectEditor&) = delete;

private:
    ~EffectEditor();
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;

    struct PanelSize {
        int32_t width, height;
    };
    // Builds a hidden panel under the desktop window, reads its size and ends it again.
    PanelSize measurePanel() noexcept;
    void discardPanel() noexcept;
    bool onPanelThread() const noexcept;

    // The layout hosts may rely on: the table, then factory, effect and panel.
    PluginFactory* factory_ = nullptr;
    EffectBase* effect_ = nullptr;
    EditorWindow* panel_ = nullptr;
    // What another thread's refresh needs, readable from any thread without touching panel_:
    // the panel's window and the thread that owns it.
    std::atomic<HWND> panelWindow_{nullptr};
    std::atomic<DWORD> panelThread_{0};

    friend void checkEffectEditorLayout();
};

}  // namespace corvane
