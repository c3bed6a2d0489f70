/*
 * Picks the face and bevel shades from the pointer state.
 */
#include "widgets/button_rules.h"

namespace corvane {

FaceShades faceShades(Colour backColor, bool hover, bool pressed) {
    if (!hover) return {backColor, false, backColor, backColor, 0};
    if (!pressed) {
        const Colour face = blend(backColor, kWhite, 0.1f);
        return {face, true, blend(face, kWhite, 0.3f), blend(face, kBlack, 0.3f), 0};
    }
    const Colour face = blend(backColor, kBlack, 0.1f);
    // The light comes from the top left: swapping the lighter and darker edges makes the bevel
    // look sunken.
    return {face, true, blend(face, kBlack, 0.3f), blend(face, kWhite, 0.3f), 1};
}

}  // namespace corvane
