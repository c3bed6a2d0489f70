/*
 * Looks for a popup menu from a 10 ms thread timer, which keeps running while the menu's modal
 * loop holds the thread. A timer procedure is given no object, so the armed driver is found
 * through a file-level pointer. The first tick that sees a visible menu window disarms the driver,
 * records the menu and then posts keys or ends it.
 */
#include "tests/support/gui/popup_menu_driver.h"

namespace corvane::gui_test {
namespace {

PopupMenuDriver* armed = nullptr;
UINT_PTR backstop = 0;

// Should the keys not end the menu, it is ended anyway: a test never waits on it.
void CALLBACK endMenuAnyway(HWND, UINT, UINT_PTR, DWORD) {
    // A timer repeats until it is killed.
    KillTimer(nullptr, backstop);
    backstop = 0;
    EndMenu();
}

constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU

BOOL CALLBACK findMenuWindow(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // "#32768" is the system's window class for menus.
    if (lstrcmpA(name, "#32768") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

PopupMenuDriver::~PopupMenuDriver() { disarm(); }

void PopupMenuDriver::disarm() {
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
    if (armed == this) armed = nullptr;
}

void PopupMenuDriver::arm(int choice, unsigned limitMs) {
    disarm();
    seen_ = Seen{};
    choice_ = choice;
    // The tick count may wrap; tick() compares by signed difference, so deadline 0x10 seen at
    // 0xFFFFFFF0 gives -32, not yet due.
    deadline_ = GetTickCount() + limitMs;
    armed = this;
    timer_ = SetTimer(nullptr, 0, 10, tick);
}

void CALLBACK PopupMenuDriver::tick(HWND, UINT, UINT_PTR, DWORD) {
    PopupMenuDriver* driver = armed;
    if (driver == nullptr) return;
    HWND menuWindow = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findMenuWindow, reinterpret_cast<LPARAM>(&menuWindow));
    if (menuWindow) {
        driver->act(menuWindow);
    } else if (static_cast<LONG>(GetTickCount() - driver->deadline_) >= 0) {
        driver->disarm();
    }
}

void PopupMenuDriver::act(HWND menuWindow) {
    // Disarming first keeps a later tick from posting the keys twice while the menu is still up.
    disarm();
    seen_.opened = true;
    GetWindowRect(menuWindow, &seen_.frame);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kGetMenuHandle, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        seen_.items.emplace_back(text);
        if (seen_.checked < 0 && (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED))
            seen_.checked = i;
    }
    // Also taken for an index past the end and when no menu handle came back, as count is then 0.
    if (choice_ < 0 || choice_ >= count) {
        EndMenu();
        return;
    }
    // The menu loop reads the keyboard from the thread's queue.
    for (int i = 0; i <= choice_; ++i) PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    // A backstop left from an earlier menu would otherwise cut this one short.
    if (backstop) KillTimer(nullptr, backstop);
    backstop = SetTimer(nullptr, 0, 1000, endMenuAnyway);
}

}  // namespace corvane::gui_test
