#pragma once
// Push: a button face in a frame with a title. Under the resting pointer the face turns a
// shade lighter with a raised bevel; held down, the bevel turns sunken and the title moves
// one pixel right and down. The click itself is the button's own: its procedure still takes
// the focus and the capture and sends BN_CLICKED to the parent. Base of Choice.
//
// Script properties: "title", "backColor", "foreColor", "borderColor" (button_properties.h).
//
// Message map:
//   WM_MOUSELEAVE    hover and tracking off, repaint          handled, 0
//   WM_MOUSEHOVER    hover on, repaint                        handled, 0
//   WM_MOUSEMOVE     hover tracking request                   passed on
//   WM_LBUTTONDOWN   pressed on, repaint                      passed on
//   WM_LBUTTONDBLCLK pressed on, repaint                      passed on
//   WM_LBUTTONUP     pressed off, repaint                     passed on
//   WM_SETFOCUS      repaint                                  passed on
//   WM_PAINT         face and frame, title, drawExtra         handled, 0
//   WM_GETDLGCODE    the button's code, wanting return        handled
//   WM_KEYDOWN       return: pressed on                       passed on
//   WM_KEYUP         return: pressed off, BN_CLICKED           passed on
// (Losing the focus asks for no repaint: the focus frame stays until the next one.)
// The space bar is the button's own: it clicks on its release.
//
// A screen reader reads a push button named by the title, with the default action "Press"
// (a click, as BM_CLICK makes one).

#include "widgets/button_properties.h"
#include "widgets/pressable.h"

namespace corvane {

class Push : public Pressable, public AccessibleAnswers {
public:
    Push() : Push("Push") {}

    bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result, DWORD tableId) override;
    // Reads the script (null: the control's window text) into the properties, then repaints.
    void configure(const char* script);

    // Slot 5: drawn at the end of every paint, with the content offset (0, or 1 pressed).
    virtual void drawExtra(Canvas& canvas, int offset);

    const FaceProperties& properties() const { return properties_; }

    AccessibleFacts accessibleFacts() const override;
    void runDefaultAction() override;

protected:
    explicit Push(const char* kindName) : properties_(kindName) { answerScreenReadersWith(*this); }

    MessageResult onPaint(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyUp(MessageId, WordParam, LongParam, bool& handled);

    FaceProperties properties_;

private:
    static const MessageEntry<Push> kMessageMap[];
};

}  // namespace corvane
