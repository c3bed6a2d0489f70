#include "tests/support/gui/message_pump.h"

namespace corvane::gui_test {
namespace {

void dispatchQueued() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A dialog's keyboard navigation runs through IsDialogMessage in a real message loop;
        // the owner of the message's window gets the same treatment here.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && IsDialogMessageA(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

void pumpPending() { dispatchQueued(); }

void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        dispatchQueued();
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        const DWORD wait = static_cast<DWORD>(left.count() < 5 ? left.count() : 5);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}

}  // namespace corvane::gui_test
