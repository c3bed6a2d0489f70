#pragma once
// The messages a user's mouse and keyboard produce, posted to a window the way the system
// queues them. Coordinates are in the window's client area.
//
// The pointer functions also move the real cursor there (SetCursorPos): hover and leave
// tracking (TrackMouseEvent) looks at where the cursor is, not at the posted coordinates.
// Nothing here waits: pump the thread's messages (message_pump.h) to let the window act.

#include <windows.h>

namespace corvane::gui_test {

// Cursor to the point, then WM_MOUSEMOVE with the given button state (MK_LBUTTON etc.).
void pointerMove(HWND window, int x, int y, WPARAM buttons = 0);
// The left button going down / up at the point (the cursor moves there first).
void leftDown(HWND window, int x, int y);
void leftUp(HWND window, int x, int y);
// down, up, WM_LBUTTONDBLCLK, up: what a double click on a CS_DBLCLKS window produces.
void leftDoubleClick(HWND window, int x, int y);
// The cursor away to the screen's far corner, then WM_MOUSELEAVE.
void pointerLeave(HWND window);

// WM_KEYDOWN of a virtual key; repeat = true marks it as an auto-repeat of a key already
// down (bit 30 of lParam), as the keyboard sends while a key is held.
void keyDown(HWND window, UINT virtualKey, bool repeat = false);
// WM_KEYUP of a virtual key (bits 30 and 31 set).
void keyUp(HWND window, UINT virtualKey);

}  // namespace corvane::gui_test
