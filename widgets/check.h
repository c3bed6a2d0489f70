#pragma once
// Check: a Push-like face with a 10 x 10 box left of the title, filled with litColor while the
// state is on. The state toggles on the press (mouse button, double click, or the return,
// space or E key going down, auto-repeats included); the parent reads getState() when the
// button's own BN_CLICKED arrives. The editor panel's bypass switch is one.
//
// Script properties: "title", "backColor", "foreColor", "litColor", "borderColor", "state".
//
// Message map:
//   WM_MOUSELEAVE    hover and tracking off, repaint              handled, 0
//   WM_MOUSEHOVER    hover on, repaint                            handled, 0
//   WM_MOUSEMOVE     hover tracking request                       passed on
//   WM_LBUTTONDOWN   pressed on, state toggled, repaint           passed on
//   WM_LBUTTONDBLCLK the same                                     passed on
//   WM_LBUTTONUP     pressed off, repaint                         passed on
//   WM_SETFOCUS      repaint                                      passed on
//   WM_PAINT         face and frame, box, title                   handled, 0
//   BM_SETCHECK      state = wParam, no repaint                   handled, wParam
//   BM_GETCHECK      -                                            handled, state
//   WM_KEYDOWN       activation keys as WM_LBUTTONDOWN            passed on
//                    other keys: the previous procedure's answer  handled
//   WM_KEYUP         activation keys as WM_LBUTTONUP              passed on
//                    (return and E also send the click, which the
//                    button sends only for the space bar)
//                    other keys: the previous procedure's answer  handled
//   WM_GETDLGCODE    the button's code, wanting return            handled
//
// A screen reader reads a check button named by the title, checked while the state is on,
// with the default action "Check" or "Uncheck" (a click, as BM_CLICK makes one).

#include "widgets/button_properties.h"
#include "widgets/pressable.h"

namespace corvane {

class Check : public Pressable, public AccessibleAnswers {
public:
    Check() { answerScreenReadersWith(*this); }

    bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result, DWORD tableId) override;
    // Takes over the control's check state first (BM_GETCHECK not 0: state 1).
    bool attach(HWND control);
    void configure(const char* script);

    std::int32_t getState() const { return properties_.state; }
    // No repaint: the caller invalidates (it may be on another thread).
    void setState(std::int32_t value) { properties_.state = value; }

    const CheckProperties& properties() const { return properties_; }

    AccessibleFacts accessibleFacts() const override;
    void runDefaultAction() override;

private:
    // The press also toggles the state.
    MessageResult onLeftDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onPaint(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onSetCheck(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onGetCheck(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyUp(MessageId, WordParam, LongParam, bool& handled);

    static const MessageEntry<Check> kMessageMap[];

    CheckProperties properties_;
};

}  // namespace corvane
