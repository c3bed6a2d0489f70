#pragma once
// The rules the button-like widgets (Push, Check, Choice) share: the shades of their face
// under the pointer and while pressed, the keys that work them, the Check's toggle.

#include <cstdint>

#include "widgets/colour.h"

namespace corvane {

// The face of a Push or Check. Not under the pointer the face is flat backColor, also while
// pressed (leaving the control with the button down turns the bevel off). Under the pointer
// it is a shade lighter with a raised bevel; pressed, a shade darker with a sunken bevel and
// the content moved one pixel right and down.
struct FaceShades {
    Colour face;
    bool bevel;
    Colour topLeft;      // with bevel only
    Colour bottomRight;  // with bevel only
    int offset;          // 0, or 1 while pressed under the pointer
};

FaceShades faceShades(Colour backColor, bool hover, bool pressed);

// Return, space and E work a focused Check and open a Choice, as a click does.
constexpr bool isActivationKey(std::uint32_t virtualKey) {
    return virtualKey == 13 || virtualKey == 32 || virtualKey == 0x45;
}

// A Check's state after a press: 0 becomes 1, every other value (2 or more counts as on) 0.
constexpr std::int32_t toggledState(std::int32_t state) { return state == 0 ? 1 : 0; }

}  // namespace corvane
