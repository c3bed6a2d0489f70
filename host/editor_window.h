#pragma once
// EditorWindow: the object behind one editor panel window, a child dialog made from template
// 203. It binds the panel's widgets to the template's items when the dialog starts and moves
// values between the widgets and the effect: widget changes go to the effect (pushValues), the
// effect's values come back on request (showValues).
//
// Keyboard and screen readers: the panel is a control parent (template 203's
// WS_EX_CONTROLPARENT), so a host's dialog navigation (IsDialogMessage) tabs into its three
// controls and out again; each widget answers screen readers itself (widgets/widget.h).
//
// Threads: the window, its widgets and every call here except postRefresh/postEffect belong to
// the thread that called create. postRefresh and postEffect may be called from any thread.
//
// Lifetime: the object must not be freed while its window lives, because the window's messages
// lead into it. destroy therefore ends a window that is still alive first (on the window's own
// thread), so a panel discarded early (a second createPanel, or the editor's destroy while the
// window exists) takes its window with it instead of leaving it pointing at freed memory.

#include <windows.h>

#include <cstdint>

#include "framework/abi.h"
#include "widgets/check.h"
#include "widgets/slider.h"

namespace corvane {

class EffectBase;

class EditorWindow {
public:
    explicit EditorWindow(EffectBase* effect) noexcept;

    // The binding's table, in slot order. Internal to the library: no host calls it.
    // 0: the dialog's message handler; true when handled, with the result in *result.
    virtual bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result) noexcept;
    // 1: ends the object (and a window still alive, see above); frees it when bit 0 is set.
    virtual EditorWindow* destroy(int32_t flags) noexcept;
    // 2: the dialog procedure that create hands to the dialog manager.
    virtual DLGPROC dialogProcedure() const noexcept;
    // 3: runs after the window's last message; nothing to do for the panel.
    virtual void finalMessage(HWND window) noexcept;

    // Makes the dialog from template 203 as a child of `parent` (hidden: the template has no
    // WS_VISIBLE). The window, or null when the dialog could not be made.
    HWND create(HWND parent) noexcept;
    HWND window() const noexcept { return window_; }

    EffectBase* effect() const noexcept { return effect_; }
    void setEffect(EffectBase* effect) noexcept { effect_ = effect; }

    void bindWidgets() noexcept;
    void pushValues() noexcept;
    void showValues() noexcept;

    // Ask the thread that owns `window` to show the effect's values on that panel; postEffect
    // also makes the panel edit `effect` from then on. Both return at once.
    static void postRefresh(HWND window) noexcept;
    static void postEffect(HWND window, EffectBase* effect) noexcept;

    // What the window binding (widgets/dialog_binding.h) hands each message of the dialog to;
    // returns what a dialog procedure returns.
    INT_PTR dialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

protected:
    ~EditorWindow();
    template <class T>
    friend T* destroyObject(T* self, int32_t flags) noexcept;

private:
    static void releaseBackground(HWND window) noexcept;

    HWND window_ = nullptr;
    EffectBase* effect_ = nullptr;
    // The widgets, bound to the template's items at WM_INITDIALOG when there is an effect.
    // Declared after the window: they are destroyed first, by which time the window (and with
    // it their controls) is gone.
    Slider gainSlider_;  // item 1001: parameter 1, "Output Gain"
    Slider roomSlider_;  // item 1000: parameter 0, "Virtual Room"
    Check bypassCheck_;  // item 1002: the effect's bypass
    bool widgetsBound_ = false;
};

}  // namespace corvane
