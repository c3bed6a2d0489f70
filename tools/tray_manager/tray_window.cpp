#include "tools/tray_manager/tray_window.h"

#include <shellapi.h>

#include <cstring>
#include <string>

#include "tools/tray_manager/tray_resources.h"

namespace corvane::tray_manager {

namespace {

constexpr UINT kIconId = 1;

// A name is shown as it is: '&' would otherwise mark the next letter as the item's key.
std::string menuText(const std::string& name) {
    std::string text;
    for (const char c : name) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

}  // namespace

HMENU buildSlotMenu(const std::vector<RegisteredSlot>& registered) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    if (registered.empty()) {
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 0, "No plug-ins registered");
    }
    for (const RegisteredSlot& entry : registered) {
        // The code carries the slot, not the item's position in the menu: slot 5 gives 1005, which
        // onCommand() turns back into 5.
        AppendMenuA(menu, MF_STRING, kOpenPageFirstCommand + entry.slot,
                    menuText(entry.name).c_str());
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kExitCommand, "Exit");
    return menu;
}

bool TrayWindow::create(HINSTANCE instance) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &TrayWindow::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kManagerWindowClass;
    if (RegisterClassA(&windowClass) == 0) return false;
    this->instance = instance;
    taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    // A hidden top-level window: the icon's menu needs one to become the foreground window.
    window = CreateWindowExA(WS_EX_TOOLWINDOW, kManagerWindowClass, kManagerWindowTitle,
                             WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    if (window == nullptr) return false;
    block.managerWindow.store(managerWindowValue(window));
    addIcon();
    return true;
}

LRESULT CALLBACK TrayWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // This message brings the object passed to CreateWindowExA. Messages that arrive before it
    // find no pointer and get the default handling. The member is set here because handleMessage()
    // already uses it while CreateWindowExA is still running.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TrayWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->window = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TrayWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT TrayWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            return onCommand(wParam);
        case kIconMessage:
            if (lParam == WM_RBUTTONUP || lParam == WM_LBUTTONUP || lParam == WM_CONTEXTMENU) {
                showMenu();
            }
            return 0;
        case WM_ENDSESSION:
            // wParam is zero when the session does not end after all; the manager then keeps
            // running.
            if (wParam) exit();
            return 0;
        case WM_DESTROY:
            removeIcon();
            PostQuitMessage(0);
            return 0;
        default:
            if (message == taskbarCreated && taskbarCreated != 0) {
                // The old icon went with the old taskbar; with the flag still set, addIcon() would
                // return without adding a new one.
                iconShown = false;
                addIcon();
                return 0;
            }
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT TrayWindow::onCommand(WPARAM code) {
    switch (code) {
        case CMD_ALLOCATE_SLOT:
            // The slot travels back as the message's result, so the caller must send this command:
            // a posted one would take a slot and lose its number.
            return slots.allocate();
        case CMD_SLOTS_CHANGED:
            slots.namesChanged();
            return 0;
        case CMD_RELEASE_SLOT:
            slots.released();
            return 0;
        case kExitCommand:
            exit();
            return 0;
        default:
            // With 128 slots this accepts 1000 to 1127, so the request always names an existing
            // slot.
            if (code >= kOpenPageFirstCommand &&
                code < kOpenPageFirstCommand + ControlBlock::kSlotCount) {
                // The page thread of that slot takes the request within its next poll.
                block.pageRequest.store(static_cast<int32_t>(code - kOpenPageFirstCommand));
            }
            return 0;
    }
}

void TrayWindow::showMenu() {
    HMENU menu = buildSlotMenu(slots.registered());
    if (menu == nullptr) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without being the foreground window the menu would not close when the user clicks
    // elsewhere; the empty message after it lets the menu end properly.
    SetForegroundWindow(window);
    // The choice arrives as WM_COMMAND at this window rather than as a return value, so
    // onCommand() handles it like a command from outside.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, window, nullptr);
    PostMessageA(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void TrayWindow::addIcon() {
    if (iconShown) return;
    NOTIFYICONDATAA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = kIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kIconMessage;
    // The program's own icon at the small size the notification area shows; a program
    // without it (a test that links the window) shows the stock one.
    const char* const iconId = MAKEINTRESOURCEA(VEDUVUVU_IDI_APPLICATION);
    icon.hIcon = static_cast<HICON>(LoadImageA(instance, iconId, IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (icon.hIcon == nullptr) icon.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    std::strncpy(icon.szTip, kManagerWindowTitle, sizeof icon.szTip - 1);
    // Without a notification area the manager still serves the plug-ins.
    iconShown = Shell_NotifyIconA(NIM_ADD, &icon) != FALSE;
}

void TrayWindow::removeIcon() {
    if (!iconShown) return;
    NOTIFYICONDATAA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = kIconId;
    Shell_NotifyIconA(NIM_DELETE, &icon);
    iconShown = false;
}

void TrayWindow::exit() {
    // Only our own handle is taken back; a newer manager's stays.
    uint32_t ours = managerWindowValue(window);
    block.managerWindow.compare_exchange_strong(ours, 0);
    DestroyWindow(window);
}

}  // namespace corvane::tray_manager
