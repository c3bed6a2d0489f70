#pragma once
// Ends a popup menu that this thread opens, from inside the menu's own modal loop, so a test
// that clicks something opening a menu (TrackPopupMenu) never hangs.
//
// arm() starts a thread timer; the menu loop dispatches timer messages, so once the menu is
// up the driver reads what it shows (items, check marks, where it stands) and then picks an
// item with the keyboard (down arrow n + 1 times, return) or closes it without a choice
// (EndMenu). A menu that is not up within the limit is left alone and seen() says so.
// One driver armed at a time per process; disarmed when it ends the menu or is destroyed.

#include <windows.h>

#include <string>
#include <vector>

namespace corvane::gui_test {

class PopupMenuDriver {
public:
    static constexpr int kCloseWithoutChoice = -1;

    struct Seen {
        bool opened = false;
        std::vector<std::string> items;
        int checked = -1;  // the first checked item, -1 none
        RECT frame{};      // the menu window, screen coordinates
    };

    PopupMenuDriver() = default;
    ~PopupMenuDriver();
    PopupMenuDriver(const PopupMenuDriver&) = delete;
    PopupMenuDriver& operator=(const PopupMenuDriver&) = delete;

    // choice: item index to pick, or kCloseWithoutChoice. limitMs: how long to wait for the
    // menu to appear.
    void arm(int choice, unsigned limitMs = 2000);
    const Seen& seen() const { return seen_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void act(HWND menuWindow);
    void disarm();

    UINT_PTR timer_ = 0;
    int choice_ = kCloseWithoutChoice;
    DWORD deadline_ = 0;
    Seen seen_;
};

}  // namespace corvane::gui_test
