#pragma once
// The editor panel's background picture (bitmap 205): a quiet room in perspective with rings
// of sound spreading from its back wall, the product's name, a control plate with recessed
// wells under the two sliders and the bypass check, and labels beside the sliders.
//
// The picture is drawn for the panel's dialog template at base units of 6 x 13 pixels, the
// units of "MS Shell Dlg" 8 (Tahoma), where the 264 x 150 unit panel is 396 x 244 pixels.

#include "resources/panel_bitmap/indexed_image.h"

namespace corvane::panel_bitmap {

inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;

struct PixelRect {
    int x, y, width, height;
};

// A rectangle in dialog units as the dialog manager places it at the base units above
// (each coordinate scaled and rounded on its own, like MulDiv).
PixelRect dialogUnitsToPixels(int x, int y, int width, int height);

PixelRect panelSize();   // 396 x 244 at 0, 0
PixelRect roomSliderRect();
PixelRect gainSliderRect();
PixelRect bypassCheckRect();

// The finished picture: panelSize() pixels, 256 colours.
IndexedImage drawPanelBackground();

}  // namespace corvane::panel_bitmap
