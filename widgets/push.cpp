#include "widgets/push.h"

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

void Push::configure(const char* script) { configureFrom(properties_, script); }

void Push::drawExtra(Canvas&, int) {}

MessageResult Push::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        const int offset = paintFace(canvas, properties_.backColor, properties_.borderColor);
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(properties_.foreColor);
        canvas.drawText(offset + 3, offset, properties_.title.c_str());
        drawExtra(canvas, offset);
    });
}

}  // namespace corvane
