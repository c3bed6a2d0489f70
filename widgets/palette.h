#pragma once
// The colours a widget paints with. Normally those of its script. While the system's
// high-contrast mode is on (SPI_GETHIGHCONTRAST, HCF_HIGHCONTRASTON) the user's system colours
// instead, so the panel reads as the rest of their desktop does:
//   face    COLOR_WINDOW      (face, empty part of a Slider)
//   ink     COLOR_WINDOWTEXT  (titles, value texts, frames, the Check's box; COLOR_GRAYTEXT while
//                              the control is disabled)
//   accent  COLOR_HIGHLIGHT   (the Check's lit box, a Slider's filled part, the focus frame)
// Shades (bevels, gradients, hover lights) are left out in high contrast: they would be
// colours the user did not choose. The mode is read at every paint, so a widget needs no
// notice to follow it; the notices it does get (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE) repaint.
//
// Windows layer.

#include <windows.h>

#include "widgets/colour.h"

namespace corvane {

struct Palette {
    bool system = false;  // high contrast: the system's colours
    Colour window = kWhite, text = kBlack, highlight = kBlack;

    // The palette for painting `control` now.
    static Palette current(HWND control);
    static bool highContrastOn();

    Colour face(Colour script) const { return system ? window : script; }
    Colour ink(Colour script) const { return system ? text : script; }
    Colour accent(Colour script) const { return system ? highlight : script; }
};

}  // namespace corvane
