// The Choice on a real dialog: its list as a popup menu just below it (ended by the test from
// inside the menu loop), choices and key steps reported to the parent, the pending activation
// key, and the arrow.
#include <windows.h>

#include "tests/widgets/widget_dialog.h"
#include "widgets/choice.h"

namespace corvane::gui_test {
namespace {

using namespace std::chrono_literals;

constexpr int kChoiceId = 301;
constexpr int kChanged = 0;

class ChoiceWidget : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        control = dialog.control(kChoiceId);
        ASSERT_TRUE(choice.attach(control));
        choice.configure(nullptr);
        choice.setItems({"Small", "Medium", "Large"});
        SetFocus(control);
        pumpFor(10ms);
    }

    // A click; the menu it opens is worked by the driver.
    void click(PopupMenuDriver& driver, int pick) {
        driver.arm(pick);
        leftDown(control, 10, 5);
        leftUp(control, 10, 5);
        pumpUntil([&] { return driver.seen().opened; }, 3s);
        pumpFor(20ms);
    }
    void key(UINT vk, bool repeat = false) {
        SendMessageA(control, WM_KEYDOWN, vk, repeat ? 0x40000001 : 1);
    }
    void release(UINT vk) { SendMessageA(control, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u)); }

    WidgetDialog dialog{{{kChoiceId, "", 10, 10, 80, 14}}};
    HWND control = nullptr;
    Choice choice;
};

TEST_F(ChoiceWidget, ClickOpensTheListBelowAndAChoiceIsReported) {
    EXPECT_EQ(choice.properties().title, "Choice");  // selected is 0, but nothing chosen yet
    PopupMenuDriver driver;
    click(driver, 2);
    ASSERT_TRUE(driver.seen().opened);
    EXPECT_EQ(driver.seen().items, (std::vector<std::string>{"Small", "Medium", "Large"}));
    EXPECT_EQ(driver.seen().checked, 0);
    RECT frame{};
    GetWindowRect(control, &frame);
    EXPECT_EQ(driver.seen().frame.left, frame.left);
    EXPECT_EQ(driver.seen().frame.top, frame.bottom);

    EXPECT_TRUE(pumpUntil([&] { return dialog.count(kChoiceId, kChanged) == 1; }, 2s));
    EXPECT_EQ(choice.selected(), 2);
    EXPECT_EQ(choice.properties().title, "Large");
    EXPECT_FALSE(choice.pressed());
    // The release did not reach the button: no click notification besides ours.
    EXPECT_EQ(dialog.notices.size(), 1u);
}

TEST_F(ChoiceWidget, ChoosingTheSameItemStillNotifiesAndClosingSendsNothing) {
    PopupMenuDriver driver;
    click(driver, 0);
    EXPECT_TRUE(pumpUntil([&] { return dialog.count(kChoiceId, kChanged) == 1; }, 2s));
    EXPECT_EQ(choice.selected(), 0);
    EXPECT_EQ(choice.properties().title, "Small");

    click(driver, PopupMenuDriver::kCloseWithoutChoice);
    EXPECT_TRUE(driver.seen().opened);
    pumpFor(30ms);
    EXPECT_EQ(dialog.notices.size(), 1u);
}

TEST_F(ChoiceWidget, PlusAndMinusStepAroundAndNotifyEachTime) {
    choice.select(2);
    key(VK_ADD);
    EXPECT_EQ(choice.selected(), 0);
    choice.select(2);
    key(VK_OEM_MINUS);
    EXPECT_EQ(choice.selected(), 1);
    choice.select(0);
    key(VK_SUBTRACT);
    EXPECT_EQ(choice.selected(), 2);
    EXPECT_EQ(choice.properties().title, "Large");
    // Held plus: one step per auto-repeated key-down.
    key(VK_OEM_PLUS);
    key(VK_OEM_PLUS, true);
    key(VK_OEM_PLUS, true);
    EXPECT_EQ(choice.selected(), 2);
    EXPECT_EQ(dialog.count(kChoiceId, kChanged), 6);
}

TEST_F(ChoiceWidget, TheListOpensOnTheReleaseOfThePendingKeyOnly) {
    PopupMenuDriver driver;
    driver.arm(1, 300);
    key(VK_RETURN);
    EXPECT_TRUE(choice.pressed());
    release(VK_SPACE);  // not the pending key
    pumpFor(400ms);
    EXPECT_FALSE(driver.seen().opened);
    EXPECT_TRUE(choice.pressed());

    driver.arm(1);
    release(VK_RETURN);
    EXPECT_TRUE(driver.seen().opened);
    pumpUntil([&] { return dialog.count(kChoiceId, kChanged) == 1; }, 2s);
    EXPECT_EQ(choice.selected(), 1);
    EXPECT_FALSE(choice.pressed());
}

TEST_F(ChoiceWidget, AnEmptyListStaysButStillNotifies) {
    choice.setItems({});
    key(VK_ADD);
    key(VK_SUBTRACT);
    EXPECT_EQ(choice.selected(), 0);
    EXPECT_EQ(choice.properties().title, "Choice");
    EXPECT_EQ(dialog.count(kChoiceId, kChanged), 2);
    // A click tracks an empty menu, which the system does not even show; nothing is sent.
    PopupMenuDriver driver;
    driver.arm(PopupMenuDriver::kCloseWithoutChoice, 200);
    leftDown(control, 10, 5);
    leftUp(control, 10, 5);
    pumpFor(250ms);
    EXPECT_TRUE(driver.seen().items.empty());
    EXPECT_EQ(dialog.notices.size(), 2u);
    EXPECT_FALSE(choice.pressed());
}

TEST_F(ChoiceWidget, ArrowAtTheRightEndMovesWhenPressed) {
    const Capture rest = captureClient(control);
    const int w = rest.width;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(rest.all(0x000000, w - 11 + k, 6 + k, 7 - 2 * k, 1)) << k;
        EXPECT_EQ(rest.at(w - 12 + k, 6 + k), 0x96979Cu) << k;
        EXPECT_EQ(rest.at(w - 4 - k, 6 + k), 0x96979Cu) << k;
    }
    EXPECT_EQ(rest.count(0x000000, w - 13, 4, 10, 7), 16);
    pointerMove(control, 10, 5);
    pumpUntil([&] { return choice.hovering(); }, 2s);
    key(VK_SPACE);
    const Capture pressed = captureClient(control);
    EXPECT_TRUE(pressed.all(0x000000, w - 10, 7, 7, 1));
    EXPECT_TRUE(pressed.all(0x000000, w - 7, 10, 1, 1));
    PopupMenuDriver driver;
    driver.arm(PopupMenuDriver::kCloseWithoutChoice);
    release(VK_SPACE);
}

}  // namespace
}  // namespace corvane::gui_test
