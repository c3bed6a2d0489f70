#include "widgets/pressable.h"

namespace corvane {

MessageResult Pressable::onMouseLeave(MessageId, WordParam, LongParam, bool&) {
    pointer_.left(*this);
    return 0;
}

MessageResult Pressable::onMouseHover(MessageId, WordParam, LongParam, bool&) {
    pointer_.rested(*this);
    return 0;
}

MessageResult Pressable::onMouseMove(MessageId, WordParam, LongParam, bool& handled) {
    pointer_.moved(*this);
    handled = false;
    return 0;
}

MessageResult Pressable::onLeftDown(MessageId, WordParam, LongParam, bool& handled) {
    pointer_.setPressed(*this, true);
    handled = false;
    return 0;
}

MessageResult Pressable::onLeftUp(MessageId, WordParam, LongParam, bool& handled) {
    pointer_.setPressed(*this, false);
    handled = false;
    return 0;
}

MessageResult Pressable::onSetFocus(MessageId, WordParam, LongParam, bool& handled) {
    invalidate();
    handled = false;
    return 0;
}

MessageResult Pressable::onGetDialogCode(MessageId, WordParam wParam, LongParam lParam, bool&) {
    return dialogCode(wParam, lParam);
}

void Pressable::pressByKey(std::uint32_t key) {
    if (key != VK_SPACE) keyHeld_ = static_cast<std::int32_t>(key);
    pointer_.setPressed(*this, true);
}

void Pressable::releaseByKey(std::uint32_t key) {
    pointer_.setPressed(*this, false);
    if (keyHeld_ < 0 || static_cast<std::uint32_t>(keyHeld_) != key) return;
    keyHeld_ = -1;
    notifyParent(BN_CLICKED);
}

int Pressable::paintFace(Canvas& canvas, const Palette& palette, Colour backColor,
                         Colour borderColor) {
    focused_ = GetFocus() == window();
    int offset = 0;
    if (palette.system) {
        canvas.setColor(palette.window);
        canvas.fillRect(1, 1, canvas.width() - 2, canvas.height() - 2);
        canvas.setColor(focused_ ? palette.highlight : palette.text);
        canvas.frameRect(0, 0, canvas.width(), canvas.height());
    } else {
        offset = paintButtonFace(canvas, backColor, borderColor, pointer_.hover,
                                 pointer_.pressed, focused_);
    }
    drawFocusCue(canvas, palette.ink(kBlack));
    return offset;
}

MessageResult Pressable::toPreviousProc(MessageId message, WordParam wParam, LongParam lParam) {
    return CallWindowProcA(previousProc(), window(), message, wParam, lParam);
}

}  // namespace corvane
