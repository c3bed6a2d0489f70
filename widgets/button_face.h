#pragma once
// The face and frame that Push, Check and Choice paint under their content (shades in
// button_rules.h): the face inside a one-pixel frame, with a bevel just inside the frame while
// the pointer rests on the control; the frame black while the control has the focus.

#include "widgets/button_rules.h"
#include "widgets/canvas.h"

namespace corvane {

// Answers the content offset (1 while pressed under the pointer, else 0).
int paintButtonFace(Canvas& canvas, Colour backColor, Colour borderColor, bool hover,
                    bool pressed, bool focused);

}  // namespace corvane
