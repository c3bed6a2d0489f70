/*
 * Builds a dialog of buttons from the given specs and logs the WM_COMMAND notices its controls
 * send, which tests read back directly or through a tally by id and code.
 */
#include "tests/widgets/widget_dialog.h"

namespace corvane::gui_test {

WidgetDialog::WidgetDialog(std::initializer_list<ControlSpec> controls, int cx, int cy) {
    DialogTemplate form(8, 8, cx, cy, "widgets", WS_POPUP | WS_VISIBLE | WS_BORDER);
    for (const ControlSpec& c : controls) form.button(c.id, c.script, c.x, c.y, c.cx, c.cy, c.extraStyle);
    dialog_ = form.create(procedure, reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr) return;
    SetForegroundWindow(dialog_);
    SetActiveWindow(dialog_);
    pumpFor(std::chrono::milliseconds(10));
}

WidgetDialog::~WidgetDialog() { destroy(); }

void WidgetDialog::destroy() {
    // Clearing the handle afterwards makes a second call, such as the destructor's, do nothing.
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
}

int WidgetDialog::count(int id, int code) const {
    int n = 0;
    for (const Notice& notice : notices) n += notice.id == id && notice.code == code ? 1 : 0;
    return n;
}

INT_PTR CALLBACK WidgetDialog::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return FALSE;  // the focus stays where the test puts it
    }
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, hence the check
    // below.
    auto* self = reinterpret_cast<WidgetDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // A zero lParam means a menu or accelerator command, not a control. For a control, wParam
    // 0x00030001 is recorded as id 1, code 3.
    if (message == WM_COMMAND && self && lParam != 0) {
        self->notices.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return TRUE;
    }
    return FALSE;
}

}  // namespace corvane::gui_test
