#include "widgets/check.h"

#include "widgets/button_rules.h"

namespace corvane {

const MessageEntry<Check> Check::kMessageMap[] = {
    {WM_MOUSELEAVE, &Check::onMouseLeave},
    {WM_MOUSEHOVER, &Check::onMouseHover},
    {WM_MOUSEMOVE, &Check::onMouseMove},
    {WM_LBUTTONDOWN, &Check::onLeftDown},
    {WM_LBUTTONDBLCLK, &Check::onLeftDown},
    {WM_LBUTTONUP, &Check::onLeftUp},
    {WM_SETFOCUS, &Check::onSetFocus},
    {WM_PAINT, &Check::onPaint},
    {BM_SETCHECK, &Check::onSetCheck},
    {BM_GETCHECK, &Check::onGetCheck},
    {WM_KEYDOWN, &Check::onKeyDown},
    {WM_KEYUP, &Check::onKeyUp},
};

bool Check::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                           DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

bool Check::attach(HWND control) {
    if (control && SendMessageA(control, BM_GETCHECK, 0, 0) != 0) properties_.state = 1;
    return Widget::attach(control);
}

void Check::configure(const char* script) { configureFrom(properties_, script); }

MessageResult Check::onLeftDown(MessageId message, WordParam wParam, LongParam lParam,
                                 bool& handled) {
    properties_.state = toggledState(properties_.state);
    return Pressable::onLeftDown(message, wParam, lParam, handled);
}

MessageResult Check::onSetCheck(MessageId, WordParam wParam, LongParam, bool&) {
    properties_.state = static_cast<std::int32_t>(wParam);
    return static_cast<MessageResult>(wParam);
}

MessageResult Check::onGetCheck(MessageId, WordParam, LongParam, bool&) {
    return properties_.state;
}

MessageResult Check::onKeyDown(MessageId message, WordParam wParam, LongParam lParam,
                               bool& handled) {
    if (isActivationKey(static_cast<std::uint32_t>(wParam)))
        return onLeftDown(message, wParam, lParam, handled);
    return toPreviousProc(message, wParam, lParam);
}

MessageResult Check::onKeyUp(MessageId message, WordParam wParam, LongParam lParam,
                             bool& handled) {
    if (isActivationKey(static_cast<std::uint32_t>(wParam)))
        return onLeftUp(message, wParam, lParam, handled);
    return toPreviousProc(message, wParam, lParam);
}

MessageResult Check::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        const int offset = paintFace(canvas, properties_.backColor, properties_.borderColor);
        canvas.setColor(properties_.foreColor);
        canvas.frameRect(offset + 2, offset + 2, 10, 10);
        if (properties_.state != 0) {
            canvas.setColor(properties_.litColor);
            canvas.fillRect(offset + 3, offset + 3, 8, 8);
        }
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(properties_.foreColor);
        canvas.drawText(offset + 14, offset, properties_.title.c_str());
    });
}

}  // namespace corvane
