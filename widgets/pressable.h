#pragma once
// Pressable: what Push, Check and Choice share as buttons that a pointer rests on and presses.
// Hover comes on when the pointer rests on the control and goes off when it leaves (one
// hover-and-leave request per visit, button_pointer.h); pressed follows the left button from
// down to up; taking the focus repaints (the frame turns black). Every one of these handlers
// except the hover and leave notices passes the message on, so the button underneath still
// takes the focus and the capture and sends its own click.
//
// The return key (and the Check's E) works the control as the space bar does in the button's
// own procedure, which knows only the space bar: down presses, up sends the click
// (BN_CLICKED) to the parent. Under a dialog manager the kinds ask for the return key
// (onGetDialogCode), which would otherwise go to the dialog's default button.
//
// The kinds list these handlers in their own message maps (&Check::onMouseLeave and so on):
// the table of each kind, not this class, says which messages it takes. No virtual operation
// is added here, so the kinds keep their slots (Push's drawExtra stays slot 5).

#include "widgets/button_face.h"
#include "widgets/button_pointer.h"
#include "widgets/palette.h"
#include "widgets/widget.h"

namespace corvane {

class Pressable : public Widget {
public:
    bool hovering() const { return pointer_.hover; }
    bool pressed() const { return pointer_.pressed; }

protected:
    Pressable() = default;

    MessageResult onMouseLeave(MessageId, WordParam, LongParam, bool& handled);  // handled, 0
    MessageResult onMouseHover(MessageId, WordParam, LongParam, bool& handled);  // handled, 0
    MessageResult onMouseMove(MessageId, WordParam, LongParam, bool& handled);   // passed on
    MessageResult onLeftDown(MessageId, WordParam, LongParam, bool& handled);    // passed on
    MessageResult onLeftUp(MessageId, WordParam, LongParam, bool& handled);      // passed on
    MessageResult onSetFocus(MessageId, WordParam, LongParam, bool& handled);    // passed on
    MessageResult onGetDialogCode(MessageId, WordParam, LongParam, bool& handled);  // handled

    // A key that works the control went down / up (auto-repeats included). The space bar is
    // left to the button's own procedure; any other key sends the click on its release.
    void pressByKey(std::uint32_t key);
    void releaseByKey(std::uint32_t key);

    // The face and frame under the kind's content, for the present pointer and focus, with
    // the focus cue; answers the content offset (1 while pressed under the pointer). In high
    // contrast the face is flat and the frame the highlight colour while focused.
    int paintFace(Canvas& canvas, const Palette& palette, Colour backColor, Colour borderColor);
    // The message as the button's own procedure answers it.
    MessageResult toPreviousProc(MessageId message, WordParam wParam, LongParam lParam);

    ButtonPointer pointer_;
    WidgetText fontFace_{kWidgetFont.face};
    std::int32_t fontSize_ = kWidgetFont.size;
    bool focused_ = false;  // worked out at the start of each paint, for that paint
    std::int32_t keyHeld_ = -1;  // the key other than space that pressed the control; -1 none
};

}  // namespace corvane
