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

int Pressable::paintFace(Canvas& canvas, Colour backColor, Colour borderColor) {
    focused_ = GetFocus() == window();
    return paintButtonFace(canvas, backColor, borderColor, pointer_.hover, pointer_.pressed,
                           focused_);
}

MessageResult Pressable::toPreviousProc(MessageId message, WordParam wParam, LongParam lParam) {
    return CallWindowProcA(previousProc(), window(), message, wParam, lParam);
}

}  // namespace corvane
