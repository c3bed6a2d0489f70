#pragma once

// How a dialog window finds the object that creates it, from its very first message.
//
// A dialog procedure is a plain function; the dialog's first messages (WM_SETFONT,
// WM_INITDIALOG) arrive before CreateDialog*/DialogBox* returns, so the window handle cannot be
// handed to the object first. Instead the creating thread registers the object just before the
// call, and the dialog procedure claims it at the window's first message and keeps it in the
// window (DWLP_USER) until WM_NCDESTROY:
//
//     INT_PTR EditorWindow::dialogMessage(HWND, UINT, WPARAM, LPARAM);  // DLGPROC result
//     ...
//     PendingDialog pending(this);
//     HWND window = CreateDialogParamA(module, MAKEINTRESOURCEA(203), parent,
//                                      boundDialogProc<EditorWindow>, 0);
//
// Registrations are kept per thread (the page threads of several plug-ins may create editors at
// the same time) in one registry guarded by a lock, the only lock of the library. A thread's
// latest registration is claimed first, so a dialog that creates another dialog while it
// handles a message (a nested registration) works too. A registration that no window claimed,
// because the creation failed, is withdrawn when its PendingDialog ends.

#include <windows.h>

#include <cstdint>

namespace corvane {

class PendingDialog {
public:
    // Registers object for the next dialog window that the calling thread creates.
    explicit PendingDialog(void* object);
    // Withdraws the registration if no window has claimed it.
    ~PendingDialog();
    PendingDialog(const PendingDialog&) = delete;
    PendingDialog& operator=(const PendingDialog&) = delete;

    // Whether a dialog window has claimed the object.
    bool claimed() const;

private:
    std::uint64_t serial_;
};

// The object of a dialog window: the one stored in the window, or, at the window's first
// message, the latest registration of the calling thread, which the window then keeps. A window
// whose first message found no registration stays without an object (null) for good, so that it
// can never take a registration meant for a later window.
void* dialogObject(HWND dialog);

// Forgets the window's object; at WM_NCDESTROY, the window's last message.
void releaseDialogObject(HWND dialog);

// A dialog procedure that hands every message to Owner::dialogMessage(dialog, message, wParam,
// lParam), which returns what a dialog procedure returns (TRUE: handled). Messages that arrive
// while the window has no object are not handled (FALSE).
template <class Owner>
INT_PTR CALLBACK boundDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* owner = static_cast<Owner*>(dialogObject(dialog));
    const INT_PTR result = owner ? owner->dialogMessage(dialog, message, wParam, lParam) : FALSE;
    if (message == WM_NCDESTROY) releaseDialogObject(dialog);
    return result;
}

}  // namespace corvane
