#include "widgets/slider_edit_popup.h"

#include <vector>

#include "widgets/dialog_binding.h"
#include "widgets/dialog_template.h"
#include "widgets/this_module.h"

namespace corvane {

INT_PTR EditPopup::run(HWND owner) {
    // The template's memory lives for this one modal run.
    DialogTemplate dialog(1024);
    const bool written = dialog.write(
        {WS_POPUP, 0, 0, 0, 36, 10, "", 8, "Tahoma"},  // no caption, no border
        {{WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, WS_EX_STATICEDGE, 0, 0, 36, 10, kEditId,
          0x0081 /* Edit */, "?"}});
    if (!written) return -1;
    PendingDialog pending(this);
    return DialogBoxIndirectParamA(thisModule(), dialog.get(), owner,
                                   boundDialogProc<EditPopup>, 0);
}

void EditPopup::close(HWND dialog, INT_PTR result) {
    if (popupSlot_) *popupSlot_ = nullptr;
    EndDialog(dialog, result);
}

INT_PTR EditPopup::dialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        if (popupSlot_) *popupSlot_ = dialog;
        RECT r;
        GetWindowRect(dialog, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        MoveWindow(dialog, anchor_.x - width, anchor_.y, width, height, TRUE);
        SetDlgItemTextA(dialog, kEditId, text.c_str());
        return TRUE;  // the dialog manager gives the edit field the focus
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            HWND edit = GetDlgItem(dialog, kEditId);
            std::vector<char> typed(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1);
            GetWindowTextA(edit, typed.data(), static_cast<int>(typed.size()));
            text = typed.data();
            close(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            close(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        // Ended some other way (its owner destroyed): the slot must not name a dead window.
        if (popupSlot_ && *popupSlot_ == dialog) *popupSlot_ = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace corvane
