#include "widgets/palette.h"

namespace corvane {

namespace {

Colour systemColour(int index) { return swapRedBlue(GetSysColor(index)); }

}  // namespace

bool Palette::highContrastOn() {
    HIGHCONTRASTA setting{};
    setting.cbSize = sizeof setting;
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
           (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

Palette Palette::current(HWND control) {
    Palette palette;
    if (!highContrastOn()) return palette;
    palette.system = true;
    palette.window = systemColour(COLOR_WINDOW);
    palette.text = systemColour(control && !IsWindowEnabled(control) ? COLOR_GRAYTEXT
                                                                     : COLOR_WINDOWTEXT);
    palette.highlight = systemColour(COLOR_HIGHLIGHT);
    return palette;
}

}  // namespace corvane
