#pragma once
// A dialog of Button controls for the widget tests: made from an in-memory template, shown on
// the test screen and made the foreground window, recording every WM_COMMAND its controls
// send. The widgets attach to its controls the way the editor panel attaches them.

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "tests/support/gui/gui_test.h"

namespace corvane::gui_test {

struct ControlSpec {
    int id;
    const char* script;  // the control's window text
    int x, y, cx, cy;    // dialog units
    DWORD extraStyle = 0;
};

struct Notice {
    int id;
    int code;
    HWND from;
};

class WidgetDialog {
public:
    explicit WidgetDialog(std::initializer_list<ControlSpec> controls, int cx = 200, int cy = 100);
    ~WidgetDialog();
    WidgetDialog(const WidgetDialog&) = delete;
    WidgetDialog& operator=(const WidgetDialog&) = delete;

    HWND window() const { return dialog_; }
    HWND control(int id) const { return GetDlgItem(dialog_, id); }
    // A widget onto control `id`, configured from that control's own script (its window
    // text), as the panel does at WM_INITDIALOG. False when the control does not take it.
    template <class Widget>
    bool attach(Widget& widget, int id) const {
        if (!widget.attach(control(id))) return false;
        widget.configure(nullptr);
        return true;
    }
    // Destroys the dialog now (the destructor then does nothing).
    void destroy();

    // WM_COMMAND notices from the controls, in order; code 0 = BN_CLICKED / "changed".
    std::vector<Notice> notices;
    int count(int id, int code) const;

private:
    static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    HWND dialog_ = nullptr;
};

}  // namespace corvane::gui_test
