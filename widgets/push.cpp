/*
 * Turns window messages into a pressed, painted button: the table sends pointer and focus messages
 * to the inherited handlers, and the key handlers here add the return key. Painting and the screen
 * reader's answers both read the same pointer state and script properties.
 */
#include "widgets/push.h"

#include <oleacc.h>

namespace corvane {

// Windows sends the second press of a quick pair as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN, so
// without its own row that press would not show as pressed.
const MessageEntry<Push> Push::kMessageMap[] = {
    {WM_MOUSELEAVE, &Push::onMouseLeave},
    {WM_MOUSEHOVER, &Push::onMouseHover},
    {WM_MOUSEMOVE, &Push::onMouseMove},
    {WM_LBUTTONDOWN, &Push::onLeftDown},
    {WM_LBUTTONDBLCLK, &Push::onLeftDown},
    {WM_LBUTTONUP, &Push::onLeftUp},
    {WM_SETFOCUS, &Push::onSetFocus},
    {WM_PAINT, &Push::onPaint},
    {WM_GETDLGCODE, &Push::onGetDialogCode},
    {WM_KEYDOWN, &Push::onKeyDown},
    {WM_KEYUP, &Push::onKeyUp},
};

bool Push::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                          DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

void Push::configure(const char* script) { configureFrom(properties_, script); }

void Push::drawExtra(Canvas&, int) {}

AccessibleFacts Push::accessibleFacts() const {
    AccessibleFacts facts;
    facts.name = properties_.title;
    facts.role = ROLE_SYSTEM_PUSHBUTTON;
    facts.states = pointer_.pressed ? STATE_SYSTEM_PRESSED : 0;
    facts.defaultAction = "Press";
    return facts;
}

// BM_CLICK makes the button simulate a left press and release, so the handlers above run too;
// SendMessageA returns only after that.
void Push::runDefaultAction() { SendMessageA(window(), BM_CLICK, 0, 0); }

MessageResult Push::onKeyDown(MessageId, WordParam wParam, LongParam, bool& handled) {
    if (wParam == VK_RETURN) pressByKey(VK_RETURN);
    handled = false;
    return 0;
}

MessageResult Push::onKeyUp(MessageId, WordParam wParam, LongParam, bool& handled) {
    if (wParam == VK_RETURN) releaseByKey(VK_RETURN);
    handled = false;
    return 0;
}

MessageResult Push::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        const Palette palette = Palette::current(window());
        const int offset =
            paintFace(canvas, palette, properties_.backColor, properties_.borderColor);
        // The title starts at (3, 0) at rest and at (4, 1) with offset 1.
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(palette.ink(properties_.foreColor));
        canvas.drawText(offset + 3, offset, properties_.title.c_str());
        // Comes last, so a derived kind draws over the face and title.
        drawExtra(canvas, offset);
    });
}

}  // namespace corvane
