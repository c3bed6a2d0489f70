#include "host/editor_window.h"

#include "effects/headphones_parameters.h"
#include "framework/effect_base.h"
#include "widgets/this_module.h"
#include "host/resource_ids.h"
#include "widgets/dialog_binding.h"

namespace corvane {

namespace {

// Private messages of the panel window. Registered names rather than WM_APP numbers, so that a
// message posted to a panel whose window was destroyed meanwhile (and whose handle may have been
// reused) means nothing to any other window.
UINT refreshMessage() {
    static const UINT message = RegisterWindowMessageA("Corvane.EditorPanel.Refresh");
    return message;
}

UINT discardMessage() {
    static const UINT message = RegisterWindowMessageA("Corvane.EditorPanel.Discard");
    return message;
}

constexpr int32_t kRoomParameter = HeadphonesParameterIndex::Room;
constexpr int32_t kGainParameter = HeadphonesParameterIndex::Gain;

bool ownedByThisThread(HWND window) {
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

}  // namespace

EditorWindow::EditorWindow(EffectBase* effect) noexcept : effect_(effect) {}

EditorWindow::~EditorWindow() = default;

EditorWindow* EditorWindow::destroy(int32_t flags) noexcept {
    if (window_ && IsWindow(window_)) {
        // The window's own thread must end it; another thread asks that thread and waits,
        // because the object may not go before its window.
        if (ownedByThisThread(window_)) {
            DestroyWindow(window_);
        } else {
            SendMessageA(window_, discardMessage(), 0, 0);
        }
    }
    if (window_) {
        // Still bound (the window could not be ended): cut the dialog off from this object.
        releaseDialogObject(window_);
        window_ = nullptr;
    }
    return destroyObject(this, flags);
}

DLGPROC EditorWindow::dialogProcedure() const noexcept {
    return &boundDialogProc<EditorWindow>;
}

void EditorWindow::finalMessage(HWND) noexcept {}

HWND EditorWindow::create(HWND parent) noexcept {
    // Registered for this thread just before the call; the dialog's first message claims it.
    PendingDialog pending(this);
    return CreateDialogParamA(thisModule(), MAKEINTRESOURCEA(CORVANE_IDD_PANEL), parent,
                              dialogProcedure(), 0);
}

INT_PTR EditorWindow::dialogMessage(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept {
    if (!window_) window_ = window;  // the first message: the binding has just claimed us
    LRESULT result = 0;
    const bool handled = processMessage(window, message, wParam, lParam, &result);
    if (message == WM_NCDESTROY) {
        // The last message: the binding forgets this object right after we return.
        window_ = nullptr;
        widgetsBound_ = false;
        finalMessage(window);
    }
    if (!handled) return FALSE;
    // WM_INITDIALOG answers through the procedure's own return value (focus); every other
    // handled message leaves its result where the dialog manager reads it.
    if (message == WM_INITDIALOG) return static_cast<INT_PTR>(result);
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}

bool EditorWindow::processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  LRESULT* result) noexcept {
    switch (message) {
    case WM_INITDIALOG:
        bindWidgets();
        *result = TRUE;  // the dialog manager sets the default focus
        return true;
    case WM_DESTROY:
        releaseBackground(window);
        return false;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // Only top-level windows hear of these from the system; a host hands them to the
        // panel, which hands them on so the widgets repaint (in high contrast, say).
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageA(child, message, wParam, lParam);
        return false;
    case WM_COMMAND:
        // Exactly an item id with notification code 0 ("changed", or a button's click).
        if (wParam == CORVANE_IDC_ROOM || wParam == CORVANE_IDC_GAIN ||
            wParam == CORVANE_IDC_BYPASS) {
            pushValues();
            *result = 0;
            return true;
        }
        return false;
    default:
        break;
    }
    if (message == refreshMessage()) {
        // wParam 1: the effect to edit from now on is in lParam.
        if (wParam == 1) effect_ = reinterpret_cast<EffectBase*>(lParam);
        // Requests that piled up while this one waited would only show the same values again.
        MSG queued;
        while (PeekMessageA(&queued, window, message, message, PM_REMOVE | PM_NOYIELD)) {
            if (queued.wParam == 1) effect_ = reinterpret_cast<EffectBase*>(queued.lParam);
        }
        showValues();
        *result = 0;
        return true;
    }
    if (message == discardMessage()) {
        DestroyWindow(window);
        *result = 0;
        return true;
    }
    return false;
}

// The background static loaded bitmap 205 itself when the dialog made it, and it does not free
// that bitmap when it ends (every panel left one behind under Wine). Taking the image back from
// the static frees it with the panel.
void EditorWindow::releaseBackground(HWND window) noexcept {
    HWND background = GetDlgItem(window, -1);
    if (!background) return;
    auto bitmap = reinterpret_cast<HGDIOBJ>(
        SendMessageA(background, STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (bitmap) DeleteObject(bitmap);
}

void EditorWindow::postRefresh(HWND window) noexcept {
    if (window) PostMessageA(window, refreshMessage(), 0, 0);
}

void EditorWindow::postEffect(HWND window, EffectBase* effect) noexcept {
    if (window) PostMessageA(window, refreshMessage(), 1, reinterpret_cast<LPARAM>(effect));
}

void EditorWindow::bindWidgets() noexcept {
    if (!effect_ || !window_) return;  // without an effect the items stay plain buttons
    // Each widget reads its look from its item's text (configure with no script); the check
    // takes over the item's check state.
    roomSlider_.attach(GetDlgItem(window_, CORVANE_IDC_ROOM));
    roomSlider_.configure(nullptr);
    gainSlider_.attach(GetDlgItem(window_, CORVANE_IDC_GAIN));
    gainSlider_.configure(nullptr);
    bypassCheck_.attach(GetDlgItem(window_, CORVANE_IDC_BYPASS));
    bypassCheck_.configure(nullptr);
    widgetsBound_ = true;
}

// Every change from any of the items sends all three values, in this order.
void EditorWindow::pushValues() noexcept {
    if (!effect_ || !widgetsBound_) return;
    effect_->setParameterValue(kRoomParameter, static_cast<float>(roomSlider_.currentValue()));
    effect_->setParameterValue(kGainParameter, static_cast<float>(gainSlider_.currentValue()));
    effect_->setBypass(bypassCheck_.getState());
}

void EditorWindow::showValues() noexcept {
    if (!effect_ || !widgetsBound_) return;
    roomSlider_.position = roomSlider_.valueToPosition(effect_->getParameterValue(kRoomParameter));
    roomSlider_.quantize();
    gainSlider_.position = gainSlider_.valueToPosition(effect_->getParameterValue(kGainParameter));
    gainSlider_.quantize();
    bypassCheck_.setState(effect_->getBypass());
    bypassCheck_.invalidate();
}

}  // namespace corvane
