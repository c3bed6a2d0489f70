#include "widgets/choice.h"

#include <oleacc.h>

#include <utility>

namespace corvane {

const MessageEntry<Choice> Choice::kMessageMap[] = {
    {WM_MOUSELEAVE, &Choice::onMouseLeave},
    {WM_MOUSEHOVER, &Choice::onMouseHover},
    {WM_MOUSEMOVE, &Choice::onMouseMove},
    {WM_LBUTTONDOWN, &Choice::onLeftDown},
    {WM_LBUTTONUP, &Choice::onLeftUp},
    {WM_SETFOCUS, &Choice::onSetFocus},
    {WM_PAINT, &Choice::onPaint},
    {WM_COMMAND, &Choice::onCommand},
    {WM_KEYDOWN, &Choice::onKeyDown},
    {WM_KEYUP, &Choice::onKeyUp},
    {WM_SYSKEYDOWN, &Choice::onSysKeyDown},
    {WM_GETDLGCODE, &Choice::onGetDialogCode},
};

bool Choice::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

void Choice::configure(const char* script) {
    Push::configure(script);
    name_ = properties_.title;
}

AccessibleFacts Choice::accessibleFacts() const {
    AccessibleFacts facts;
    facts.name = name_;
    facts.role = ROLE_SYSTEM_COMBOBOX;
    facts.states = listOpen_ ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    facts.hasValue = true;
    if (const WidgetText* text = model_.selectedText()) facts.value = *text;
    facts.defaultAction = "Open";
    return facts;
}

bool Choice::takeTypedValue(const char* text) {
    for (std::size_t i = 0; i < model_.items.size(); ++i) {
        if (model_.items[i] != text) continue;
        model_.choose(ChoiceModel::kFirstCommand + static_cast<std::uint32_t>(i));
        updateTitle();
        notifyParent(0);
        return true;
    }
    return false;
}

void Choice::drawExtra(Canvas& canvas, int offset) {
    const int w = canvas.width();
    canvas.setColor(Palette::current(window()).ink(kBlack));
    for (int k = 0; k < 4; ++k) canvas.hline(w - 11 + k + offset, offset + 6 + k, w - 5 - k + offset);
}

void Choice::setItems(std::vector<WidgetText> items) {
    // The selection and title stay as they are; an index past the new end counts as no choice in
    // selectedText().
    model_.items = std::move(items);
    invalidate();
}

void Choice::select(std::int32_t index) {
    model_.selected = index;
    updateTitle();
}

void Choice::updateTitle() {
    if (const WidgetText* text = model_.selectedText()) properties_.title = *text;
    invalidate();
}

void Choice::openList() {
    pointer_.setPressed(*this, false);
    RECT frame{};
    GetWindowRect(window(), &frame);
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < model_.items.size(); ++i) {
        const UINT flags = MF_STRING | (static_cast<std::int32_t>(i) == model_.selected
                                            ? MF_CHECKED
                                            : MF_UNCHECKED);
        AppendMenuA(menu, flags, ChoiceModel::kFirstCommand + i, model_.items[i].c_str());
    }
    listOpen_ = true;
    invalidate();
    TrackPopupMenu(menu, TPM_NOANIMATION | TPM_LEFTALIGN | TPM_TOPALIGN, frame.left,
                   frame.bottom, 0, window(), nullptr);
    listOpen_ = false;
    invalidate();
    DestroyMenu(menu);
}

MessageResult Choice::onLeftUp(MessageId, WordParam, LongParam, bool&) {
    openList();
    return 0;
}

MessageResult Choice::onCommand(MessageId, WordParam wParam, LongParam, bool& handled) {
    if (!model_.choose(static_cast<std::uint32_t>(wParam))) {
        handled = false;
        return 0;
    }
    updateTitle();
    notifyParent(0);
    return 0;
}

MessageResult Choice::onKeyDown(MessageId message, WordParam wParam, LongParam lParam,
                                bool& handled) {
    const auto key = static_cast<std::uint32_t>(wParam);
    if (isActivationKey(key)) {
        model_.pendingKey = static_cast<std::int32_t>(key);
        pointer_.setPressed(*this, true);
        handled = false;
        return 0;
    }
    if (ChoiceModel::isPlusKey(key) || key == VK_DOWN || key == VK_RIGHT) {
        stepAndTell(1);
        return 0;
    }
    if (ChoiceModel::isMinusKey(key) || key == VK_UP || key == VK_LEFT) {
        stepAndTell(-1);
        return 0;
    }
    if (key == VK_F4) {
        openList();
        return 0;
    }
    return toPreviousProc(message, wParam, lParam);
}

void Choice::stepAndTell(int direction) {
    model_.step(direction);
    updateTitle();
    notifyParent(0);
}

// Alt with the down or up arrow opens the list, as a combo box's does.
MessageResult Choice::onSysKeyDown(MessageId, WordParam wParam, LongParam, bool& handled) {
    if (wParam == VK_DOWN || wParam == VK_UP) {
        openList();
        return 0;
    }
    handled = false;
    return 0;
}

MessageResult Choice::onGetDialogCode(MessageId, WordParam wParam, LongParam lParam, bool&) {
    return dialogCode(wParam, lParam, DLGC_WANTARROWS);
}

MessageResult Choice::onKeyUp(MessageId, WordParam wParam, LongParam, bool&) {
    if (model_.pendingKey == ChoiceModel::kNoKey ||
        static_cast<std::uint32_t>(model_.pendingKey) != wParam)
        return 0;
    // Cleared before the list opens, since messages are still dispatched while the menu is up.
    model_.pendingKey = ChoiceModel::kNoKey;
    openList();
    return 0;
}

}  // namespace corvane
