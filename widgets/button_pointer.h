#pragma once
// What the pointer does to the button-like widgets (Push, Check, Choice): hover comes on when
// the pointer rests on the control (one hover-and-leave request per visit) and goes off when
// it leaves; pressed follows the left button (or an activation key) from down to up. Each
// change repaints. The widgets' message handlers call these; the tables say which messages
// are handled and which go on to the button.

#include "widgets/widget.h"

namespace corvane {

struct ButtonPointer {
    bool hover = false;
    bool tracking = false;
    bool pressed = false;

    // WM_MOUSEMOVE: asks for the hover and leave notices unless a request is in place.
    void moved(const Widget& widget) {
        if (!tracking) tracking = widget.requestHoverTracking();
    }
    // WM_MOUSEHOVER.
    void rested(const Widget& widget) {
        hover = true;
        widget.invalidate();
    }
    // WM_MOUSELEAVE: also ends the visit's tracking request.
    void left(const Widget& widget) {
        hover = false;
        tracking = false;
        widget.invalidate();
    }
    void setPressed(const Widget& widget, bool down) {
        pressed = down;
        widget.invalidate();
    }
};

}  // namespace corvane
