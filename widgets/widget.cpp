/*
 * Puts a C++ object in front of a control's window procedure. Once attached, each message enters
 * the shared procedure, which looks up the object in a window property and passes it to route();
 * that tries processMessage() first and falls back to the saved procedure. Destruction of the
 * window is only noted during dispatch, and the object is detached when no dispatch is left on the
 * stack.
 */
#include "widgets/widget.h"

#include <commctrl.h>

#include <type_traits>
#include <vector>

namespace corvane {

static_assert(std::is_same_v<WordParam, WPARAM> && std::is_same_v<LongParam, LPARAM> &&
                  std::is_same_v<MessageResult, LRESULT>,
              "message maps use the window procedure's own integer types");

const WidgetFont kWidgetFont{"Arial", 11};

Widget::~Widget() {
    if (window_ && IsWindow(window_)) {
        // Restores only while this widget's procedure is the installed one; overwriting a later
        // subclass would cut it out of the chain.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window_, GWLP_WNDPROC)) == windowProc())
            SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
        letGo();
    }
}

WNDPROC Widget::windowProc() const { return sharedWindowProc; }

void Widget::finalMessage(HWND) {}

bool Widget::attach(HWND control) {
    // The binding goes in before the procedure, because a message that finds no binding goes to
    // DefWindowProcA and skips the control's own procedure.
    if (control == nullptr || !SetPropA(control, kBindingProperty, this)) return false;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc())));
    if (previous == nullptr) {
        RemovePropA(control, kBindingProperty);
        return false;
    }
    previousProc_ = previous;
    window_ = control;
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    // BS_OWNERDRAW is 0x0B, several bits, so the comparison asks whether all of them are set; a
    // plain push button's 0 becomes 0x0B.
    if ((style | BS_OWNERDRAW) != style) SetWindowLongPtrA(control, GWL_STYLE, style | BS_OWNERDRAW);
    return true;
}

void Widget::letGo() {
    RemovePropA(window_, kBindingProperty);
    window_ = nullptr;
    // Back to the initial value, so previousProc_ is callable even when detached.
    previousProc_ = DefWindowProcA;
}

LRESULT CALLBACK Widget::sharedWindowProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    auto* widget = static_cast<Widget*>(GetPropA(window, kBindingProperty));
    if (widget == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return widget->route(window, message, wParam, lParam);
}

LRESULT Widget::route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const MessageRecord record{window, message, wParam, lParam};
    // A handler can cause another message to the same window and re-enter here; saving the outer
    // record lets it return afterwards, and null marks the outermost call.
    const MessageRecord* interrupted = current_;
    current_ = &record;
    LRESULT result = 0;
    const bool handled = processMessage(window, message, wParam, lParam, result, 0);
    current_ = interrupted;

    if (!handled) {
        if (message == WM_NCDESTROY) {
            const LONG_PTR present = GetWindowLongPtrA(window, GWLP_WNDPROC);
            result = CallWindowProcA(previousProc_, window, message, wParam, lParam);
            // The previous procedure may have set a procedure of its own while it handled the
            // message; that one stays.
            if (previousProc_ != DefWindowProcA &&
                GetWindowLongPtrA(window, GWLP_WNDPROC) == present)
                SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
            destroyed_ = true;
        } else {
            result = CallWindowProcA(previousProc_, window, message, wParam, lParam);
        }
    }

    // The window has had its last message: let go once the outermost dispatch has ended.
    if (destroyed_ && current_ == nullptr) {
        // letGo() clears window_, so the handle is saved first. finalMessage() comes last: after
        // it only the local result is used, no member.
        const HWND former = window_;
        destroyed_ = false;
        letGo();
        finalMessage(former);
    }
    return result;
}

void Widget::invalidate() const {
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

WidgetText Widget::windowText() const {
    if (window_ == nullptr) return {};
    const int length = GetWindowTextLengthA(window_);
    // One extra byte for the terminator: a text of 5 characters needs 6.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window_, buffer.data(), length + 1);
    // The copied count leaves out the terminator and is 0 on failure, which gives an empty text.
    return WidgetText(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Widget::notifyParent(int code) const {
    if (window_ == nullptr) return;
    const int id = GetDlgCtrlID(window_);
    SendMessageA(GetParent(window_), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(window_));
}

bool Widget::requestHoverTracking() const {
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof request;
    request.dwFlags = TME_HOVER | TME_LEAVE;
    request.hwndTrack = window_;
    request.dwHoverTime = 1;
    return _TrackMouseEvent(&request) != FALSE;
}

}  // namespace corvane
