#include "widgets/push.h"

#include "widgets/button_face.h"

namespace corvane {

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

void Push::configure(const char* script) {
    const WidgetText text = script ? WidgetText(script) : windowText();
    readScript(properties_, text.c_str());
    invalidate();
}

void Push::drawExtra(Canvas&, int) {}

MessageResult Push::onMouseLeave(MessageId, WordParam, LongParam, bool&) {
    hover_ = false;
    tracking_ = false;
    invalidate();
    return 0;
}

MessageResult Push::onMouseHover(MessageId, WordParam, LongParam, bool&) {
    hover_ = true;
    invalidate();
    return 0;
}

MessageResult Push::onMouseMove(MessageId, WordParam, LongParam, bool& handled) {
    if (!tracking_) tracking_ = requestHoverTracking();
    handled = false;
    return 0;
}

void Push::setPressed(bool pressed) {
    pressed_ = pressed;
    invalidate();
}

MessageResult Push::onLeftDown(MessageId, WordParam, LongParam, bool& handled) {
    setPressed(true);
    handled = false;
    return 0;
}

MessageResult Push::onLeftUp(MessageId, WordParam, LongParam, bool& handled) {
    setPressed(false);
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
        focused_ = GetFocus() == window();
        const int offset = paintButtonFace(canvas, properties_.backColor,
                                           properties_.borderColor, hover_, pressed_, focused_);
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(properties_.foreColor);
        canvas.drawText(offset + 3, offset, properties_.title.c_str());
        drawExtra(canvas, offset);
    });
}

}  // namespace corvane
