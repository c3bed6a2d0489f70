#pragma once
// Widget: the base of every widget class. A widget takes over a Button control that a dialog
// template made (its window text is the widget's property script), sees the control's
// messages first, paints it entirely by itself, and hands what it does not handle to the
// control's previous window procedure, so the control stays a dialog button wherever the
// widget does not replace it: focus, tab order, mouse capture, the click notification.
//
// Messages reach a widget through its class's message map: see message_map.h for the form
// and its rules. A widget class:
//   - declares `static const MessageEntry<Kind> kMessageMap[];` and one handler per message,
//   - overrides processMessage() with `return runMessageMap(*this, kMessageMap, ...)`,
//   - paints in its WM_PAINT handler through paint() (buffered Canvas over the client area),
//   - configures itself from its script in configure() (button_properties.h, PropertySet).
//
// Life of a widget, all on the thread that owns the dialog: construct; attach() to the
// control (typically at WM_INITDIALOG); configure(nullptr); in use; the dialog is destroyed:
// at WM_NCDESTROY the previous procedure goes back into the control, the widget lets go of
// the window and finalMessage() runs; then the owner may destroy the object. Only
// invalidate() (and the kinds' plain setters) may come from another thread.
//
// The window reaches its object through a window property (kBindingProperty) that attach()
// sets and the window's last message removes: no generated code, no use of the control's
// GWLP_USERDATA, which stays the dialog owner's.
//
// What every kind gets from this base, before its own message map runs:
//   - a screen reader's WM_GETOBJECT / OBJID_CLIENT is answered with the one AccessibleObject
//     of the widget, which asks the kind's AccessibleAnswers (other object ids: the button's);
//   - the default action a screen reader asks for runs here, on the window's thread;
//   - taking the focus raises EVENT_OBJECT_FOCUS; after every paint, a name, value or state
//     that changed since the last paint raises its WinEvent (tellScreenReaders);
//   - a change of the keyboard cues (WM_UPDATEUISTATE) or of the system's colours or settings
//     (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE, which the panel hands on to its controls)
//     repaints; the handlers of the kinds' maps still run for them.
//
// Windows layer.

#include <windows.h>

#include <cstdint>

#include "script/widget_text.h"
#include "widgets/accessible_answers.h"
#include "widgets/property_script.h"
#include "widgets/canvas.h"
#include "widgets/message_map.h"

namespace corvane {

// The program-wide widget font; every widget copies it at construction and no script
// changes it.
struct WidgetFont {
    const char* face;
    std::int32_t size;
};
extern const WidgetFont kWidgetFont;  // "Arial", 11 pixels

class AccessibleObject;

class Widget {
public:
    static constexpr const char* kBindingProperty = "CorvaneWidget";

    // The message being dispatched to this object, on the dispatching thread's stack.
    struct MessageRecord {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Slot 1: runs the class's message map; true when the message was handled (result set).
    // tableId is always 0.
    virtual bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT& result, DWORD tableId) = 0;
    // Slot 2. A widget still attached to a live window (its owner broke the order above)
    // puts the control's procedure back and lets go first, so nothing calls into freed memory.
    virtual ~Widget();
    // Slot 3: the window procedure attach() installs, shared by all widgets.
    virtual WNDPROC windowProc() const;
    // Slot 4: runs once after the window's last message; nothing here.
    virtual void finalMessage(HWND formerWindow);

    // Takes the control over: installs windowProc(), keeps the previous procedure, and makes
    // the button owner-drawn so its own procedure never paints a face over the widget.
    // False (and nothing changed) when the procedure cannot be replaced.
    bool attach(HWND control);

    HWND window() const { return window_; }
    WNDPROC previousProc() const { return previousProc_; }
    const MessageRecord* currentMessage() const { return current_; }

    // A repaint of the whole client area, without erasing (the paint covers every pixel).
    void invalidate() const;
    // The control's window text (empty when not attached).
    WidgetText windowText() const;
    // WM_COMMAND to the parent: control identifier in the low word, code in the high word,
    // the control in lParam; synchronous, the answer unused. Code 0 means "changed".
    void notifyParent(int code) const;
    // Asks for one hover notice (after the pointer rested 1 ms) and one leave notice for the
    // window; answers whether the request is in place.
    bool requestHoverTracking() const;

    // Whether the focus cue shows now: the control has the focus and its window's keyboard
    // cues are not hidden (UISF_HIDEFOCUS, as the system's own controls honour it).
    bool showsFocusCue() const;

protected:
    // Every kind names the answers it gives a screen reader in its constructor.
    void answerScreenReadersWith(AccessibleAnswers& answers) { answers_ = &answers; }

    // The dotted focus cue one pixel inside the frame, while showsFocusCue().
    void drawFocusCue(Canvas& canvas, Colour colour) const;

    // WM_GETDLGCODE for a kind that works with the return key (the dialog manager would take
    // it for the dialog's default button) and never is a default push button itself, plus
    // the codes in `wanted` (DLGC_WANTARROWS for a Choice).
    MessageResult dialogCode(WordParam wParam, LongParam lParam, UINT wanted = 0) const;

    // The paint cycle of every widget's WM_PAINT: BeginPaint, a buffered Canvas over the
    // client rectangle, draw(canvas), present, EndPaint. Answers 0, the message handled.
    template <class Draw>
    LRESULT paint(Draw&& draw);

    // configure() of every kind: the script (null: the control's window text) read into the
    // kind's properties (their bindTo(PropertySet&) binds them), then a repaint.
    template <class Properties>
    void configureFrom(Properties& properties, const char* script) {
        const WidgetText text = script ? WidgetText(script) : windowText();
        readScript(properties, text.c_str());
        invalidate();
    }

    // Runs a message map, then answers the reflected notifications (message_map.h).
    template <class Kind, std::size_t N>
    static bool runMessageMap(Kind& widget, const MessageEntry<Kind> (&map)[N], UINT message,
                              WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    static LRESULT CALLBACK sharedWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
    LRESULT route(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The base's own share of a message, before the kind's map (accessibility); true when it
    // answered the message.
    bool answerForEveryKind(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // After the kind's map: the focus event and the repaints every kind needs.
    void followUp(UINT message, WPARAM wParam);
    // Raises a WinEvent for every change of name, value or state since the last paint; the
    // first paint only takes note.
    void tellScreenReaders();
    void announce(DWORD event) const;
    void letGo();

    HWND window_ = nullptr;
    WNDPROC previousProc_ = DefWindowProcA;
    const MessageRecord* current_ = nullptr;
    bool destroyed_ = false;

    std::uint32_t keyboardCues_ = 0;  // UISF_* of the window: hidden focus cues, accelerators
    AccessibleAnswers* answers_ = nullptr;
    AccessibleObject* accessible_ = nullptr;  // one reference held; made at the first request
    struct Spoken {
        bool known = false;
        WidgetText name, value;
        std::int32_t states = 0;
    } spoken_;  // what screen readers were told at the last paint
};

template <class Draw>
LRESULT Widget::paint(Draw&& draw) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT client{};
    GetClientRect(window_, &client);
    {
        Canvas canvas(dc, &client, true);
        draw(canvas);
        canvas.present();
    }
    EndPaint(window_, &ps);
    tellScreenReaders();
    return 0;
}

template <class Kind, std::size_t N>
bool Widget::runMessageMap(Kind& widget, const MessageEntry<Kind> (&map)[N], UINT message,
                           WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (dispatchMessageMap(widget, map, message, wParam, lParam, result)) return true;
    if (const MessageId original = reflectedMessage(message)) {
        result = DefWindowProcA(widget.window(), original, wParam, lParam);
        return true;
    }
    return false;
}

}  // namespace corvane
