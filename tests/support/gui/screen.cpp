#include "tests/support/gui/screen.h"

#include <windows.h>

namespace corvane::gui_test {

bool haveScreen() {
    // Wine hands the Unix environment to Windows programs; on Windows itself there is no
    // DISPLAY, but there is always a screen.
    char display[256];
    const bool underWine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    if (!underWine) return true;
    return GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0;
}

}  // namespace corvane::gui_test
