/*
 * Puts an object between a button control and its window procedure. attach() binds the object to
 * the window through a property and installs the procedure, and sharedWindowProc() looks the
 * object up again and hands the message to route(). There the base may answer first, then the
 * kind's map, then the previous procedure, with followUp() after them. WM_NCDESTROY only marks the
 * object as destroyed; the release itself waits until no dispatch is running on it.
 */
#include "widgets/widget.h"

#include <commctrl.h>
#include <oleacc.h>

#include "widgets/accessible_object.h"

#include <new>
#include <type_traits>
#include <vector>

namespace corvane {

static_assert(std::is_same_v<WordParam, WPARAM> && std::is_same_v<LongParam, LPARAM> &&
                  std::is_same_v<MessageResult, LRESULT>,
              "message maps use the window procedure's own integer types");

const WidgetFont kWidgetFont{"Arial", 11};

Widget::~Widget() {
    if (window_ && IsWindow(window_)) {
        // The old procedure goes back only while ours is still the installed one. If other code
        // has subclassed the window since, its procedure stays, and messages it passes down find
        // no binding and end in DefWindowProcA.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window_, GWLP_WNDPROC)) == windowProc())
            SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
        letGo();
    }
}

WNDPROC Widget::windowProc() const { return sharedWindowProc; }

void Widget::finalMessage(HWND) {}

bool Widget::attach(HWND control) {
    // The binding is set before the procedure is swapped, so the first message to arrive already
    // finds its object.
    if (control == nullptr || !SetPropA(control, kBindingProperty, this)) return false;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc())));
    if (previous == nullptr) {
        RemovePropA(control, kBindingProperty);
        return false;
    }
    // Both fields must be set before the SendMessageA below: that message already travels through
    // route(), which forwards to previousProc_.
    previousProc_ = previous;
    window_ = control;
    keyboardCues_ = static_cast<std::uint32_t>(SendMessageA(control, WM_QUERYUISTATE, 0, 0));
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    // The button type is a number in the low bits, and OR-ing in BS_OWNERDRAW (0xB) turns a
    // default push button (1) or an automatic check box (3) into 0xB.
    if ((style | BS_OWNERDRAW) != style) SetWindowLongPtrA(control, GWL_STYLE, style | BS_OWNERDRAW);
    return true;
}

// Needs a non-null window_, and the caller must have dealt with the window's procedure first,
// because previousProc_ is forgotten here. Clearing spoken_ makes the first paint after another
// attach() take note without raising events.
void Widget::letGo() {
    if (accessible_) {
        // A screen reader may still hold the object: it stays as a disconnected shell.
        accessible_->disconnect();
        accessible_->Release();
        accessible_ = nullptr;
    }
    spoken_ = Spoken{};
    RemovePropA(window_, kBindingProperty);
    window_ = nullptr;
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
    // Dispatches nest when a handler sends its own window a message. Each one saves the outer
    // record and restores it afterwards, so current_ is null exactly when no dispatch is running.
    const MessageRecord* interrupted = current_;
    current_ = &record;
    LRESULT result = 0;
    const bool handled = answerForEveryKind(message, wParam, lParam, result) ||
                         processMessage(window, message, wParam, lParam, result, 0);
    current_ = interrupted;

    // A kind's map must leave WM_NCDESTROY unhandled: destroyed_ is set only on this path, and
    // without it neither letGo() nor finalMessage() would run.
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

    if (window_) followUp(message, wParam);

    // The window has had its last message: let go once the outermost dispatch has ended.
    if (destroyed_ && current_ == nullptr) {
        // letGo() clears window_, so the handle is kept for finalMessage(). After that call only
        // the local result is read, which lets an override delete the object.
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
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    // The reported length may exceed the real text, so the string is built from the count actually
    // copied.
    const int copied = GetWindowTextA(window_, buffer.data(), length + 1);
    return WidgetText(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Widget::notifyParent(int code) const {
    if (window_ == nullptr) return;
    const int id = GetDlgCtrlID(window_);
    // Control 5 with code 2 arrives as wParam 0x00020005; an identifier above 16 bits would be
    // cut.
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

bool Widget::answerForEveryKind(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (answers_ == nullptr) return false;
    // OBJID_CLIENT is the 32-bit value -4. Narrowing lParam makes it match in a 64-bit process
    // whether it arrives sign-extended or as 0xFFFFFFFC.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (accessible_ == nullptr) accessible_ = new (std::nothrow) AccessibleObject(window_, *answers_);
        if (accessible_ == nullptr) return false;
        result = LresultFromObject(IID_IAccessible, wParam, accessible_);
        // Not answered (no COM on this thread, say): the button's own answer is better than none.
        return result > 0;
    }
    if (message == AccessibleObject::defaultActionMessage()) {
        answers_->runDefaultAction();
        result = 0;
        return true;
    }
    return false;
}

void Widget::followUp(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_SETFOCUS:
        if (answers_) announce(EVENT_OBJECT_FOCUS);
        break;
    case WM_UPDATEUISTATE:
        // Kept here as the system's controls keep theirs: not every system hands the state
        // to the window itself (Wine answers WM_QUERYUISTATE with 0 whatever it was told).
        switch (LOWORD(wParam)) {
        // The low word says what to do, the high word which flags. With cues 3 (focus and
        // accelerators hidden), UIS_CLEAR of UISF_HIDEFOCUS (1) leaves 2, and the focus cue shows
        // again.
        case UIS_SET:
            keyboardCues_ |= HIWORD(wParam);
            break;
        case UIS_CLEAR:
            keyboardCues_ &= ~static_cast<std::uint32_t>(HIWORD(wParam));
            break;
        default:  // UIS_INITIALIZE: the system has worked it out from the last input
            keyboardCues_ = static_cast<std::uint32_t>(SendMessageA(window_, WM_QUERYUISTATE, 0, 0));
            break;
        }
        invalidate();
        break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        invalidate();
        break;
    default:
        break;
    }
}

void Widget::tellScreenReaders() {
    if (answers_ == nullptr || window_ == nullptr) return;
    AccessibleFacts facts = answers_->accessibleFacts();
    const bool known = spoken_.known;
    // The comparisons must come before the strings are moved into spoken_, which in turn is up to
    // date before any event is raised.
    const bool renamed = facts.name != spoken_.name;
    const bool revalued = facts.value != spoken_.value;
    const bool restated = facts.states != spoken_.states;
    spoken_ = {true, std::move(facts.name), std::move(facts.value), facts.states};
    if (!known) return;  // the first paint: what the reader will ask for anyway
    if (renamed) announce(EVENT_OBJECT_NAMECHANGE);
    if (revalued) announce(EVENT_OBJECT_VALUECHANGE);
    if (restated) announce(EVENT_OBJECT_STATECHANGE);
}

void Widget::announce(DWORD event) const {
    NotifyWinEvent(event, window_, OBJID_CLIENT, CHILDID_SELF);
}

bool Widget::showsFocusCue() const {
    if (window_ == nullptr || GetFocus() != window_) return false;
    return (keyboardCues_ & UISF_HIDEFOCUS) == 0;
}

void Widget::drawFocusCue(Canvas& canvas, Colour colour) const {
    if (!showsFocusCue()) return;
    // Every other pixel of the ring, from the top-left corner round.
    const int w = canvas.width(), h = canvas.height();
    // Below 4 pixels the opposite sides of the ring would coincide or cross.
    if (w < 4 || h < 4) return;
    for (int x = 1; x <= w - 2; x += 2) {
        canvas.fillSolid(x, 1, 1, 1, colour);
        canvas.fillSolid(x, h - 2, 1, 1, colour);
    }
    // Starts at 3 because the top row has already drawn the corner at 1. On a 10 by 10 canvas the
    // rows 1 and 8 get x = 1, 3, 5, 7, and the columns 1 and 8 get y = 3, 5.
    for (int y = 3; y <= h - 4; y += 2) {
        canvas.fillSolid(1, y, 1, 1, colour);
        canvas.fillSolid(w - 2, y, 1, 1, colour);
    }
}

MessageResult Widget::dialogCode(WordParam wParam, LongParam lParam, UINT wanted) const {
    // Calls the previous procedure directly, since sending the message would come back through the
    // kind's own handler.
    auto code = static_cast<UINT>(
        CallWindowProcA(previousProc_, window_, WM_GETDLGCODE, wParam, lParam));
    // Never the dialog's default button: the dialog manager would restyle the control.
    code &= ~static_cast<UINT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    // lParam is null when the dialog manager asks in general, not about one key; the return key is
    // then not claimed. A button answering 0x2020 gives 0x2000, or 0x2004 while return is being
    // pressed.
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
    return static_cast<MessageResult>(code | wanted);
}

}  // namespace corvane
