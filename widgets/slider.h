#pragma once
// Slider: a horizontal bar, filled from the left up to its position in a gradient from
// darkColor to blendColor, the rest in a shaded backColor, the title at the left and the value
// text at the right. Its value model (scales, kinds, texts, steps) is SliderModel; this class
// is its window: paint, drag, keys, wheel, context menu and the edit popup.
//
// A drag is relative: the cursor is hidden and put back near its anchor after every step, so a
// drag never stops at the screen's edge and pixels that make no whole step carry over. The
// right button during a drag, or Ctrl, switches fineMode (a tenth of every step).
//
// Message map (every message handled with result 0, except keys the Slider does not use,
// which go to the button's own procedure; so the button never sends a click notification:
// the parent hears only notifyChanged (code 0) and the text requests 1 to 3):
//   WM_PAINT           the bar, frame, title and value text
//   WM_LBUTTONDOWN     beginDrag: focus, capture, cursor hidden; the position does not jump
//   WM_LBUTTONDBLCLK   position = snap, notify
//   WM_LBUTTONUP       endDrag: cursor back, notify (also after a click without motion)
//   WM_RBUTTONDOWN     during a drag fineMode on, else the context menu
//   WM_RBUTTONUP       fineMode off
//   WM_MOUSEWHEEL      ten key steps per started notch of 120
//   WM_MOUSEMOVE       trackPointer: hot while the pointer is over it (capture), drag steps
//   WM_SETFOCUS        repaint (the frame turns black)
//   WM_KILLFOCUS       fineMode off, repaint
//   WM_SHOWWINDOW      value text, quantize, repaint
//   WM_KEYDOWN         return/space/E edit, Ctrl fine, D default, S store, +/- steps
//   WM_KEYUP           Ctrl: fineMode off unless the right button is held
//   WM_DESTROY, WM_CLOSE, WM_QUIT   closePopup, and an open context menu is ended
//   WM_COMMAND 30000 "&Edit", 30001 "Reset to &default", 30002 "&Set default to current"
//   WM_CONTEXTMENU     the context menu (below the Slider when it comes from the keyboard)
//   WM_SYSKEYDOWN      Shift+F10: the context menu; other keys to the button's procedure
//   WM_GETDLGCODE      the button's code, wanting return (the edit popup's key)
// The context-menu key (VK_APPS) also opens the menu, so nothing needs the mouse.
//
// A screen reader reads a slider named by the title, its value the text the bar shows (units
// included); a value typed through it is read as the edit popup reads typed text and refused
// where the popup would refuse it.
//
// The context menu and the edit popup are modal loops on the Slider's thread; while one runs,
// the Slider still gets its messages. Destroying the Slider's window (with its dialog) closes
// an open edit popup or context menu first. The owner destroys the object only after its window is gone.
//
// Windows layer; the dialog's thread only (the editor panel hands a refresh from another
// thread to the dialog's thread by a posted message).

#include <windows.h>

#include "widgets/palette.h"
#include "widgets/slider_model.h"
#include "widgets/widget.h"

namespace corvane {

class Slider : public Widget, public SliderModel, public AccessibleAnswers {
public:
    static constexpr UINT kEditCommand = 30000;
    static constexpr UINT kResetCommand = 30001;
    static constexpr UINT kStoreDefaultCommand = 30002;

    Slider() { answerScreenReadersWith(*this); }

    bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result, DWORD tableId) override;
    // The value model's configure with the control's window text when script is null.
    void configure(const char* script);

    bool hot() const { return hot_; }
    bool dragging() const { return dragging_; }
    // The open edit popup, or null.
    HWND popupWindow() const { return popupWindow_; }

    AccessibleFacts accessibleFacts() const override;
    bool takeTypedValue(const char* text) override;

protected:
    void sendRequest(SliderRequest request) override { notifyParent(static_cast<int>(request)); }
    void repaint() override { invalidate(); }

private:
    MessageResult onPaint(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onLeftDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onLeftDoubleClick(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onLeftUp(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onRightDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onRightUp(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onWheel(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onMouseMove(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onSetFocus(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKillFocus(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onShowWindow(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyUp(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onClosing(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onEditCommand(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onResetCommand(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onStoreDefaultCommand(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onContextMenu(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onSysKeyDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onGetDialogCode(MessageId, WordParam, LongParam, bool& handled);

    void draw(Canvas& canvas);
    void drawInSystemColours(Canvas& canvas, const Palette& palette);
    void drawTexts(Canvas& canvas, Colour titleColour, Colour valueColour);
    void beginDrag(LongParam lParam);
    void trackPointer(WordParam wParam, LongParam lParam);
    void endDrag(WordParam wParam, LongParam lParam);
    // The menu at a screen point; from the keyboard, below the Slider's left end.
    void showContextMenu(POINT at);
    void showContextMenuFromKeyboard();
    void openEditPopup();
    void closePopup();
    bool holdsCapture() const { return GetCapture() == window(); }

    static const MessageEntry<Slider> kMessageMap[];

    bool hot_ = false;
    bool dragging_ = false;
    POINT dragOrigin_{};    // client coordinates of the press that began the drag
    POINT cursorAnchor_{};  // screen position of the cursor at that press
    HCURSOR savedCursor_ = nullptr;
    HWND popupWindow_ = nullptr;
    bool menuOpen_ = false;  // inside TrackPopupMenu of the context menu
    WidgetText fontFace_{kWidgetFont.face};
    std::int32_t fontSize_ = kWidgetFont.size;
};

}  // namespace corvane
