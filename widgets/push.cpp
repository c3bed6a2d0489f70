/*
 * Turns mouse and focus messages into the look of a button. The handlers report to the shared
 * pointer_ or request a repaint; onPaint alone draws, from that state, the properties and the
 * current focus. Press, release, move and focus handlers clear handled, so the underlying button
 * still acts on them.
 */
#include "widgets/push.h"

#include "widgets/button_face.h"

namespace corvane {

// A fast second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, so it shares
// onLeftDown; otherwise that press would not show.
const MessageEntry<Push> Push::kMessageMap[] = {
    {WM_MOUSELEAVE, &Push::onMouseLeave},
    {WM_MOUSEHOVER, &Push::onMouseHover},
    {WM_MOUSEMOVE, &Push::onMouseMove},
    {WM_LBUTTONDOWN, &Push::onLeftDown},
    {WM_LBUTTONDBLCLK, &Push::onLeftDown},
    {WM_LBUTTONUP, &Push::onLeftUp},
    {WM_SETFOCUS, &Push::onSetFocus},
    {WM_PAINT, &Push::onPaint},
};

bool Push::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                          DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

void Push::configure(const char* script) { configureFrom(properties_, script); }

// A plain Push adds nothing; an override draws over the finished face and title.
void Push::drawExtra(Canvas&, int) {}

MessageResult Push::onMouseLeave(MessageId, WordParam, LongParam, bool&) {
    pointer_.left(*this);
    return 0;
}

MessageResult Push::onMouseHover(MessageId, WordParam, LongParam, bool&) {
    pointer_.rested(*this);
    return 0;
}

MessageResult Push::onMouseMove(MessageId, WordParam, LongParam, bool& handled) {
    pointer_.moved(*this);
    handled = false;
    return 0;
}

MessageResult Push::onLeftDown(MessageId, WordParam, LongParam, bool& handled) {
    pointer_.setPressed(*this, true);
    handled = false;
    return 0;
}

MessageResult Push::onLeftUp(MessageId, WordParam, LongParam, bool& handled) {
    pointer_.setPressed(*this, false);
    handled = false;
    return 0;
}

MessageResult Push::onSetFocus(MessageId, WordParam, LongParam, bool& handled) {
    invalidate();
    handled = false;
    return 0;
}

MessageResult Push::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        // Asked afresh at each paint, so onSetFocus needs only to invalidate.
        focused_ = GetFocus() == window();
        const int offset = paintButtonFace(canvas, properties_.backColor,
                                           properties_.borderColor, pointer_.hover,
                                           pointer_.pressed, focused_);
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(properties_.foreColor);
        // Pressed, offset 1 puts the title at (4, 1); otherwise it sits at (3, 0).
        canvas.drawText(offset + 3, offset, properties_.title.c_str());
        drawExtra(canvas, offset);
    });
}

}  // namespace corvane
