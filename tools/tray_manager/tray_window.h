#pragma once
// TrayWindow: the tray manager's command window and its notification-area icon. Its handle is
// what the manager publishes as the control block's managerWindow; the plug-ins send it the
// slot commands, and the icon's menu lists the registered plug-ins and writes the chosen one's
// slot into pageRequest.
//
// Everything here runs on the manager's one thread.

#include <windows.h>

#include "host/control_block.h"
#include "host/manager_window.h"
#include "tools/tray_manager/menu_commands.h"
#include "tools/tray_manager/slot_registry.h"

namespace corvane::tray_manager {

// What the menu shows: one item per registered plug-in (kOpenPageFirstCommand + its slot),
// a separator and "Exit". The caller owns the menu.
HMENU buildSlotMenu(const std::vector<RegisteredSlot>& slots);

class TrayWindow {
public:
    // The icon's notifications (lParam: the mouse message).
    static constexpr UINT kIconMessage = WM_APP + 1;

    explicit TrayWindow(ControlBlock& block) : block(block), slots(block) {}
    TrayWindow(const TrayWindow&) = delete;
    TrayWindow& operator=(const TrayWindow&) = delete;

    // Creates the hidden window, publishes it in the control block and shows the icon.
    bool create(HINSTANCE instance);

private:
    static LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onCommand(WPARAM code);
    void showMenu();
    void addIcon();
    void removeIcon();
    // Takes the window out of the control block, then ends the program.
    void exit();

    ControlBlock& block;
    SlotRegistry slots;
    HINSTANCE instance = nullptr;  // the module whose icon the notification area shows
    HWND window = nullptr;
    UINT taskbarCreated = 0;  // sent when the notification area is (re)created
    bool iconShown = false;
};

}  // namespace corvane::tray_manager
