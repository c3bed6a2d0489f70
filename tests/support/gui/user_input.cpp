/*
 * Turns pointer and key actions into messages posted to one window, building the lParam each one
 * needs. Pointer presses and moves first put the real cursor on the same point, converted from
 * client to screen coordinates. Posting keeps the order of the calls, so a down is handled before
 * its up.
 */
#include "tests/support/gui/user_input.h"

namespace corvane::gui_test {
namespace {

// Negative coordinates survive as 16-bit values: -1 is packed as 0xFFFF.
LPARAM pointAt(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

void cursorTo(HWND window, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
}

// The low word is a repeat count of 1 and bits 16 to 23 hold the scan code. With scan code 0x39, a
// first press gives 0x00390001 and a release 0xC0390001.
LPARAM keyBits(UINT virtualKey, bool previouslyDown, bool released) {
    const UINT scan = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    LPARAM bits = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (previouslyDown) bits |= LPARAM{1} << 30;
    if (released) bits |= static_cast<LPARAM>(0x80000000u);
    return bits;
}

}  // namespace

void pointerMove(HWND window, int x, int y, WPARAM buttons) {
    cursorTo(window, x, y);
    PostMessageA(window, WM_MOUSEMOVE, buttons, pointAt(x, y));
}

void leftDown(HWND window, int x, int y) {
    cursorTo(window, x, y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, pointAt(x, y));
}

void leftUp(HWND window, int x, int y) {
    cursorTo(window, x, y);
    PostMessageA(window, WM_LBUTTONUP, 0, pointAt(x, y));
}

void leftDoubleClick(HWND window, int x, int y) {
    leftDown(window, x, y);
    leftUp(window, x, y);
    // The second press is posted as the double click itself, in place of another WM_LBUTTONDOWN.
    PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, pointAt(x, y));
    leftUp(window, x, y);
}

void pointerLeave(HWND window) {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    PostMessageA(window, WM_MOUSELEAVE, 0, 0);
}

void keyDown(HWND window, UINT virtualKey, bool repeat) {
    PostMessageA(window, WM_KEYDOWN, virtualKey, keyBits(virtualKey, repeat, false));
}

void keyUp(HWND window, UINT virtualKey) {
    PostMessageA(window, WM_KEYUP, virtualKey, keyBits(virtualKey, true, true));
}

}  // namespace corvane::gui_test
