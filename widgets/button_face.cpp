/*
 * Layers the shades from faceShades, face first, then bevel, then frame, and returns their offset
 * for the caller's content.
 */
#include "widgets/button_face.h"

namespace corvane {

int paintButtonFace(Canvas& canvas, Colour backColor, Colour borderColor, bool hover,
                    bool pressed, bool focused) {
    const int w = canvas.width();
    const int h = canvas.height();
    const FaceShades shades = faceShades(backColor, hover, pressed);
    canvas.setColor(shades.face);
    canvas.fillRect(1, 1, w - 2, h - 2);
    if (shades.bevel) {
        canvas.setColor(shades.bottomRight);
        canvas.hline(1, h - 2, w - 2);
        canvas.vline(w - 2, 1, h - 2);
        // Drawn after the bottom and right lines, so this shade wins any corner pixel both pairs
        // cover.
        canvas.setColor(shades.topLeft);
        canvas.hline(1, 1, w - 2);
        canvas.vline(1, 1, h - 2);
    }
    canvas.setColor(focused ? kBlack : borderColor);
    canvas.frameRect(0, 0, w, h);
    return shades.offset;
}

}  // namespace corvane
