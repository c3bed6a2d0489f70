#pragma once

// The Slider's edit popup: a small borderless modal dialog with one edit field, built from a
// template in memory and laid over the right end of the Slider, where the value text stands.

#include <windows.h>

#include "script/widget_text.h"

namespace corvane {

class EditPopup {
public:
    static constexpr int kEditId = 150;

    // anchor: screen point where the popup's right edge and top edge go. popupSlot: the
    // Slider's record of its open popup; the popup writes its window there while it is open
    // and null when it closes, so that a Slider being destroyed can close it first.
    EditPopup(POINT anchor, HWND* popupSlot) : anchor_(anchor), popupSlot_(popupSlot) {}
    EditPopup(const EditPopup&) = delete;
    EditPopup& operator=(const EditPopup&) = delete;

    // In: the text to show; out (after IDOK): the text typed.
    WidgetText text;

    // Runs the popup modally, owned by owner. Returns IDOK (1) or IDCANCEL (2), whatever else
    // ended the dialog, or -1 when the template memory could not be had (the popup never opened).
    INT_PTR run(HWND owner);

    // Its messages: WM_INITDIALOG, WM_COMMAND IDOK and IDCANCEL.
    INT_PTR dialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void close(HWND dialog, INT_PTR result);

    POINT anchor_;
    HWND* popupSlot_;
};

}  // namespace corvane
