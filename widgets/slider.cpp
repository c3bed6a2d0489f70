#include "widgets/slider.h"

#include <windowsx.h>
#include <oleacc.h>

#include "widgets/colour.h"
#include "widgets/palette.h"
#include "widgets/slider_edit_popup.h"

namespace corvane {

const MessageEntry<Slider> Slider::kMessageMap[] = {
    {WM_PAINT, &Slider::onPaint},
    {WM_LBUTTONDOWN, &Slider::onLeftDown},
    {WM_LBUTTONDBLCLK, &Slider::onLeftDoubleClick},
    {WM_LBUTTONUP, &Slider::onLeftUp},
    {WM_RBUTTONDOWN, &Slider::onRightDown},
    {WM_RBUTTONUP, &Slider::onRightUp},
    {WM_MOUSEWHEEL, &Slider::onWheel},
    {WM_MOUSEMOVE, &Slider::onMouseMove},
    {WM_SETFOCUS, &Slider::onSetFocus},
    {WM_KILLFOCUS, &Slider::onKillFocus},
    {WM_SHOWWINDOW, &Slider::onShowWindow},
    {WM_KEYDOWN, &Slider::onKeyDown},
    {WM_KEYUP, &Slider::onKeyUp},
    {WM_DESTROY, &Slider::onClosing},
    {WM_CLOSE, &Slider::onClosing},
    {WM_QUIT, &Slider::onClosing},
    {WM_COMMAND, &Slider::onEditCommand, kEditCommand},
    {WM_COMMAND, &Slider::onResetCommand, kResetCommand},
    {WM_COMMAND, &Slider::onStoreDefaultCommand, kStoreDefaultCommand},
    {WM_CONTEXTMENU, &Slider::onContextMenu},
    {WM_SYSKEYDOWN, &Slider::onSysKeyDown},
    {WM_GETDLGCODE, &Slider::onGetDialogCode},
};

bool Slider::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

void Slider::configure(const char* script) {
    const WidgetText text = script ? WidgetText(script) : windowText();
    SliderModel::configure(text.c_str());
}

// --- Screen readers ---

AccessibleFacts Slider::accessibleFacts() const {
    AccessibleFacts facts;
    facts.name = title;
    facts.role = ROLE_SYSTEM_SLIDER;
    facts.hasValue = true;
    facts.value = valueText;
    facts.description =
        "Plus and minus step the value, Enter types a value, D returns to the default.";
    return facts;
}

bool Slider::takeTypedValue(const char* text) {
    // The popup would not open; an empty text holds no number.
    if (!editable || text == nullptr || *text == '\0') return false;
    editValue = text;
    parseEditValue();  // accepted: editValue emptied, quantized, the parent told
    if (editValue.empty()) return true;
    editValue.clear();
    return false;
}

// --- Paint ---

MessageResult Slider::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) { draw(canvas); });
}

void Slider::draw(Canvas& canvas) {
    const int w = canvas.width(), h = canvas.height();
    const Palette palette = Palette::current(window());
    if (palette.system) {
        drawInSystemColours(canvas, palette);
        return;
    }
    // Column i stands for the position (i - 1) / (w - 2), as a running sum.
    const double step = 1.0 / (w - 2);
    const Colour dim = blend(kBlack, backColor, 0.75f);
    int edge = 0;  // the first empty column; 0: none (the bar is full)
    double p = 0.0;
    for (int i = 1; i <= w - 2; ++i, p += step) {
        if (p < position) {
            const Colour filled = blend(darkColor, blendColor, static_cast<float>(p));
            const Colour lit = blend(filled, kWhite, 0.2f);
            canvas.fillSolid(i, 1, 1, h - 2, hot_ && i == 1 ? lit : filled);
            if (hot_) {  // a lit top row and a shaded bottom row
                canvas.fillSolid(i, 1, 1, 1, lit);
                canvas.fillSolid(i, h - 2, 1, 1, blend(filled, kBlack, 0.2f));
            }
        } else {
            if (p - step < position) edge = i;
            canvas.fillSolid(i, 1, 1, h - 2, blend(dim, backColor, static_cast<float>(p)));
        }
    }
    if (edge != 0 && hot_) {  // an outline around the empty part
        canvas.setColor(dim);
        canvas.frameRect(edge, 1, w - edge - 1, h - 2);
    }
    canvas.setColor(GetFocus() == window() ? kBlack : borderColor);
    canvas.frameRect(0, 0, w, h);
    drawFocusCue(canvas, kBlack);
    drawTexts(canvas, foreColor, valueColor);
}

// High contrast: the filled part in the highlight colour, the rest in the window colour, no
// shading; frame and texts in the text colour, the frame in the highlight colour while focused.
void Slider::drawInSystemColours(Canvas& canvas, const Palette& palette) {
    const int w = canvas.width(), h = canvas.height();
    const double step = 1.0 / (w - 2);
    double p = 0.0;
    for (int i = 1; i <= w - 2; ++i, p += step)
        canvas.fillSolid(i, 1, 1, h - 2, p < position ? palette.highlight : palette.window);
    canvas.setColor(GetFocus() == window() ? palette.highlight : palette.text);
    canvas.frameRect(0, 0, w, h);
    drawFocusCue(canvas, palette.text);
    drawTexts(canvas, palette.text, palette.text);
}

// The title at the left, the value text ending 2 pixels from the right edge.
void Slider::drawTexts(Canvas& canvas, Colour titleColour, Colour valueColour) {
    canvas.setFont(fontSize_, fontFace_.c_str());
    canvas.setColor(titleColour);
    canvas.drawText(3, 0, title.c_str());
    if (valueText.empty()) updateValueText();
    canvas.setColor(valueColour);
    canvas.drawText(canvas.width() - 2 - canvas.textWidth(valueText.c_str()), 0,
                    valueText.c_str());
}

// --- Pointer ---

MessageResult Slider::onLeftDown(MessageId, WordParam, LongParam lParam, bool&) {
    beginDrag(lParam);
    return 0;
}

void Slider::beginDrag(LongParam lParam) {
    dragOrigin_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    SetFocus(window());
    SetCapture(window());
    savedCursor_ = SetCursor(nullptr);
    GetCursorPos(&cursorAnchor_);
    dragging_ = true;
    hot_ = true;
    invalidate();
}

MessageResult Slider::onMouseMove(MessageId, WordParam wParam, LongParam lParam, bool&) {
    trackPointer(wParam, lParam);
    return 0;
}

void Slider::trackPointer(WordParam wParam, LongParam lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!holdsCapture() && dragging_) endDrag(wParam, lParam);  // the capture was taken away

    RECT client{};
    GetClientRect(window(), &client);
    const bool over = pt.x >= 0 && pt.x < client.right && pt.y >= 0 && pt.y < client.bottom;
    if (over || dragging_) {
        // Holding the capture while the pointer is over the Slider tells it when it leaves.
        if (!holdsCapture()) SetCapture(window());
        if (!hot_) {
            hot_ = true;
            invalidate();
        }
    } else if (hot_ || holdsCapture()) {
        if (holdsCapture()) ReleaseCapture();
        hot_ = false;
        invalidate();
    }
    if (!holdsCapture() || !dragging_) return;

    const std::optional<int> cursorOffset = dragBy(pt.x - dragOrigin_.x);
    if (!cursorOffset) return;
    // Back to the anchor with only the leftover pixels: the next move measures from there.
    SetCursorPos(cursorAnchor_.x + *cursorOffset, cursorAnchor_.y);
    quantize();
    notifyChanged();
    RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

MessageResult Slider::onLeftUp(MessageId, WordParam wParam, LongParam lParam, bool&) {
    endDrag(wParam, lParam);
    return 0;
}

void Slider::endDrag(WordParam wParam, LongParam lParam) {
    if (holdsCapture() && dragging_) {
        SetCursorPos(cursorAnchor_.x, cursorAnchor_.y);
        SetCursor(savedCursor_);
    }
    dragging_ = false;
    trackPointer(wParam, lParam);
    setFineMode(false);
    quantize();
    notifyChanged();  // every release, also after a click without motion
}

MessageResult Slider::onLeftDoubleClick(MessageId, WordParam, LongParam, bool&) {
    // The first click of the pair has already begun and ended a drag.
    position = snap;
    quantize();
    notifyChanged();
    return 0;
}

MessageResult Slider::onRightDown(MessageId, WordParam, LongParam lParam, bool&) {
    if (dragging_) {
        setFineMode(true);
    } else {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window(), &at);
        showContextMenu(at);
    }
    return 0;
}

MessageResult Slider::onRightUp(MessageId, WordParam, LongParam, bool&) {
    setFineMode(false);
    return 0;
}

MessageResult Slider::onWheel(MessageId, WordParam wParam, LongParam, bool&) {
    wheelBy(GET_WHEEL_DELTA_WPARAM(wParam));
    return 0;
}

// --- Focus and visibility ---

MessageResult Slider::onSetFocus(MessageId, WordParam, LongParam, bool&) {
    invalidate();
    return 0;
}

MessageResult Slider::onKillFocus(MessageId, WordParam, LongParam, bool&) {
    setFineMode(false);
    invalidate();
    return 0;
}

MessageResult Slider::onShowWindow(MessageId, WordParam, LongParam, bool&) {
    updateValueText();
    quantize();
    invalidate();
    return 0;
}

// --- Keys ---

MessageResult Slider::onKeyDown(MessageId, WordParam key, LongParam, bool& handled) {
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
    case 'E':
        openEditPopup();
        break;
    case VK_CONTROL:
        setFineMode(true);
        break;
    case 'D':
        resetToDefault();
        break;
    case 'S':
        snap = position;
        break;
    case VK_ADD:
    case VK_OEM_PLUS:
        keyStepBy(+1);
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        keyStepBy(-1);
        break;
    case VK_APPS:
        showContextMenuFromKeyboard();
        break;
    default:
        handled = false;  // the button's own procedure
        break;
    }
    return 0;
}

MessageResult Slider::onKeyUp(MessageId, WordParam key, LongParam, bool& handled) {
    switch (key) {
    case VK_CONTROL:
        // With the right button held, fine adjustment goes on until it is released.
        if ((GetKeyState(VK_RBUTTON) & 0x8000) == 0) setFineMode(false);
        break;
    case VK_RETURN:
    case VK_SPACE:
    case 'D':
    case 'E':
    case 'S':
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_OEM_PLUS:
    case VK_OEM_MINUS:
    case VK_APPS:  // the menu came with the key's press
        break;
    default:
        handled = false;
        break;
    }
    return 0;
}

MessageResult Slider::onSysKeyDown(MessageId, WordParam key, LongParam, bool& handled) {
    if (key == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        showContextMenuFromKeyboard();
        return 0;
    }
    handled = false;
    return 0;
}

MessageResult Slider::onGetDialogCode(MessageId, WordParam wParam, LongParam lParam, bool&) {
    return dialogCode(wParam, lParam);
}

// --- Context menu and edit popup ---

// A menu key, or a host's WM_CONTEXTMENU: at the point it names, or (-1, -1) from the keyboard.
MessageResult Slider::onContextMenu(MessageId, WordParam, LongParam lParam, bool&) {
    if (lParam == -1) {
        showContextMenuFromKeyboard();
    } else {
        showContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    return 0;
}

void Slider::showContextMenuFromKeyboard() {
    RECT frame{};
    GetWindowRect(window(), &frame);
    // Placed so that "&Edit" lies just below the Slider's left end: the pointer's offsets.
    showContextMenu({frame.left + 32, frame.bottom + 8});
}

void Slider::showContextMenu(POINT at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuA(menu, MF_STRING, kEditCommand, "&Edit");
    AppendMenuA(menu, MF_STRING, kResetCommand, "Reset to &default");
    AppendMenuA(menu, MF_STRING, kStoreDefaultCommand, "&Set default to current");
    // Opened up and to the left of the pointer, so that "&Edit" lies under it.
    const int x = at.x - 32;
    const int y = at.y - 8;
    // The chosen item comes back to this window as WM_COMMAND.
    menuOpen_ = true;
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, window(),
                   nullptr);
    menuOpen_ = false;
    DestroyMenu(menu);
}

MessageResult Slider::onEditCommand(MessageId, WordParam, LongParam, bool&) {
    openEditPopup();
    return 0;
}

MessageResult Slider::onResetCommand(MessageId, WordParam, LongParam, bool&) {
    resetToDefault();
    return 0;
}

MessageResult Slider::onStoreDefaultCommand(MessageId, WordParam, LongParam, bool&) {
    setDefaultToCurrent();
    return 0;
}

void Slider::openEditPopup() {
    fineMode = false;
    hot_ = false;
    if (dragging_) endDrag(0, 0);
    quantize();
    for (;;) {
        if (!editable) {
            SetFocus(window());
            return;
        }
        RECT frame{};
        GetWindowRect(window(), &frame);
        EditPopup popup({frame.right, frame.top}, &popupWindow_);
        editValue.clear();
        popupWindow_ = nullptr;
        makeEditValue();
        if (editValue.empty()) {  // nothing to offer: no kind, and the parent did not answer
            SetFocus(window());
            return;
        }
        popup.text = editValue;
        // A modal loop: this Slider's messages, its destruction included, run inside it.
        if (popup.run(window()) != IDOK) return;
        editValue = popup.text;
        parseEditValue();
        if (editValue.empty()) {  // accepted
            quantize();
            notifyChanged();
            SetFocus(window());
            return;
        }
        // No number in the text: ask again, showing the current value.
    }
}

MessageResult Slider::onClosing(MessageId, WordParam, LongParam, bool&) {
    closePopup();
    // The menu's loop would go on tracking for a window that is gone.
    if (menuOpen_) EndMenu();
    return 0;
}

void Slider::closePopup() {
    if (!popupWindow_) return;
    // The popup's cancel clears popupWindow_ and ends its modal loop once this returns.
    // The popup runs on this thread, so nothing changes between these lines but what they do.
    SendMessageA(popupWindow_, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(window()));
    if (popupWindow_) DestroyWindow(popupWindow_);
}

}  // namespace corvane
