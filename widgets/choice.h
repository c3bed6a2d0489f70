#pragma once
// Choice: a Push that picks one of a list of texts. It shows the chosen text as its title with
// a small downward arrow at its right end. A click, or the release of an activation key
// (return, space, E), opens a popup menu of all items just below the control, the chosen one
// checked; plus and minus (main keyboard or keypad) step through the items without opening
// it. Every choice, also of the item already chosen, is reported to the parent as WM_COMMAND
// code 0; the parent then reads selected(). Until the first choice the title is the default
// "Choice" or the script's "title".
//
// Script properties as Push. The owner fills the items with setItems() and may preset the
// selection with select(); no script reaches either.
//
// Message map:
//   WM_MOUSELEAVE    as Push                                      handled, 0
//   WM_MOUSEHOVER    as Push                                      handled, 0
//   WM_MOUSEMOVE     as Push                                      passed on
//   WM_LBUTTONDOWN   as Push: pressed on, repaint                 passed on
//   WM_LBUTTONUP     open the list (the button sends no click)    handled, 0
//   WM_SETFOCUS      repaint                                      passed on
//   WM_PAINT         the Push paint, ending with the arrow        handled, 0
//   WM_COMMAND       a menu item: choose it, tell the parent      handled, 0 (others passed on)
//   WM_KEYDOWN       activation key: pending, pressed             passed on
//                    plus / minus, down / up (and right / left):
//                    step, tell the parent                        handled, 0
//                    F4: open the list                            handled, 0
//                    other keys: the previous procedure's answer  handled
//   WM_KEYUP         the pending key's release opens the list     handled, 0
//   WM_SYSKEYDOWN    Alt with down or up: open the list           handled, 0 (others passed on)
//   WM_GETDLGCODE    the button's code, wanting return and arrows handled
// No WM_LBUTTONDBLCLK entry: a double click is the button's own.
//
// A screen reader reads a combo box named by the script's title (not the item shown in its
// place), its value the chosen item, with the default action "Open"; typing an item's text
// as its value chooses that item.
//
// The menu runs a modal loop (TrackPopupMenu) inside the handler; the chosen command arrives
// as WM_COMMAND after it returns.

#include <vector>

#include "widgets/button_rules.h"
#include "widgets/choice_model.h"
#include "widgets/push.h"

namespace corvane {

class Choice : public Push {
public:
    Choice() : Push("Choice") {}

    bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result, DWORD tableId) override;
    void drawExtra(Canvas& canvas, int offset) override;
    // Push's, keeping the script's title as the name a screen reader reads.
    void configure(const char* script);

    AccessibleFacts accessibleFacts() const override;
    void runDefaultAction() override { openList(); }
    bool takeTypedValue(const char* text) override;

    void setItems(std::vector<WidgetText> items);
    // Presets the selection (-1: none) without telling the parent; the title follows when
    // the index names an item.
    void select(std::int32_t index);
    std::int32_t selected() const { return model_.selected; }
    const std::vector<WidgetText>& items() const { return model_.items; }

private:
    MessageResult onLeftUp(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onCommand(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onKeyUp(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onSysKeyDown(MessageId, WordParam, LongParam, bool& handled);
    MessageResult onGetDialogCode(MessageId, WordParam, LongParam, bool& handled);

    void openList();
    void updateTitle();
    void stepAndTell(int direction);

    static const MessageEntry<Choice> kMessageMap[];

    ChoiceModel model_;
    WidgetText name_{"Choice"};  // the title before any choice replaced it
    bool listOpen_ = false;
};

}  // namespace corvane
