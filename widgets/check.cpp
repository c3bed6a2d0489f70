#include "widgets/check.h"

#include <oleacc.h>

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
    {WM_GETDLGCODE, &Check::onGetDialogCode},
};

bool Check::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                           DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

bool Check::attach(HWND control) {
    // Asked before Widget::attach(), while the answer still comes from the button itself and not
    // from onGetCheck(). An unchecked button leaves the state alone, so one set by a script stays.
    if (control && SendMessageA(control, BM_GETCHECK, 0, 0) != 0) properties_.state = 1;
    return Widget::attach(control);
}

void Check::configure(const char* script) { configureFrom(properties_, script); }

AccessibleFacts Check::accessibleFacts() const {
    AccessibleFacts facts;
    facts.name = properties_.title;
    facts.role = ROLE_SYSTEM_CHECKBUTTON;
    facts.states = (properties_.state != 0 ? STATE_SYSTEM_CHECKED : 0) |
                   (pointer_.pressed ? STATE_SYSTEM_PRESSED : 0);
    facts.defaultAction = properties_.state != 0 ? "Uncheck" : "Check";
    return facts;
}

void Check::runDefaultAction() { SendMessageA(window(), BM_CLICK, 0, 0); }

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
    const auto key = static_cast<std::uint32_t>(wParam);
    if (!isActivationKey(key)) return toPreviousProc(message, wParam, lParam);
    properties_.state = toggledState(properties_.state);
    pressByKey(key);
    handled = false;
    return 0;
}

MessageResult Check::onKeyUp(MessageId message, WordParam wParam, LongParam lParam,
                             bool& handled) {
    const auto key = static_cast<std::uint32_t>(wParam);
    if (!isActivationKey(key)) return toPreviousProc(message, wParam, lParam);
    releaseByKey(key);
    handled = false;
    return 0;
}

MessageResult Check::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        const Palette palette = Palette::current(window());
        const int offset =
            paintFace(canvas, palette, properties_.backColor, properties_.borderColor);
        canvas.setColor(palette.ink(properties_.foreColor));
        canvas.frameRect(offset + 2, offset + 2, 10, 10);
        if (properties_.state != 0) {
            canvas.setColor(palette.accent(properties_.litColor));
            canvas.fillRect(offset + 3, offset + 3, 8, 8);
        }
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(palette.ink(properties_.foreColor));
        canvas.drawText(offset + 14, offset, properties_.title.c_str());
    });
}

}  // namespace corvane
