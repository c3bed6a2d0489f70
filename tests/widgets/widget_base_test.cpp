// The Widget base on a real control: taking the control over and giving it back at its last
// message, reflected notifications, nested dispatch, and a widget object that outlives or
// predeceases its window without anything calling into freed memory.
#include <windows.h>

#include <memory>

#include "tests/widgets/widget_dialog.h"
#include "widgets/push.h"

namespace corvane::gui_test {
namespace {

using namespace std::chrono_literals;

// The control's procedure before the widget: counts what reaches it, then acts as a button.
WNDPROC buttonProc = nullptr;
int reachedButton[0x3000];

LRESULT CALLBACK countingButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message < 0x3000) ++reachedButton[message];
    return CallWindowProcA(buttonProc, window, message, wParam, lParam);
}

// A Push that records its final message and the control's procedure at that moment.
class WatchedPush : public Push {
public:
    void finalMessage(HWND former) override {
        finalCalls++;
        formerWindow = former;
        procedureAtEnd = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(former, GWLP_WNDPROC));
        attachedAtEnd = window() != nullptr;
    }
    int finalCalls = 0;
    HWND formerWindow = nullptr;
    WNDPROC procedureAtEnd = nullptr;
    bool attachedAtEnd = true;
};

class WidgetBase : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        control = dialog.control(1);
        std::fill(std::begin(reachedButton), std::end(reachedButton), 0);
        buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingButton)));
    }

    WidgetDialog dialog{{{1, "title 'x'", 5, 5, 60, 14}}};
    HWND control = nullptr;
};

TEST_F(WidgetBase, AttachTakesTheProcedureAndMakesTheButtonOwnerDrawn) {
    WatchedPush push;
    EXPECT_EQ(push.window(), nullptr);
    EXPECT_EQ(push.previousProc(), DefWindowProcA);
    ASSERT_TRUE(push.attach(control));
    EXPECT_EQ(push.window(), control);
    EXPECT_EQ(push.previousProc(), countingButton);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_WNDPROC)),
              push.windowProc());
    EXPECT_EQ(GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_FALSE(push.attach(nullptr));
    EXPECT_EQ(push.window(), control);
}

TEST_F(WidgetBase, LastMessageGivesTheControlBackAndLetsGo) {
    WatchedPush push;
    ASSERT_TRUE(push.attach(control));
    dialog.destroy();
    EXPECT_EQ(push.finalCalls, 1);
    EXPECT_EQ(push.formerWindow, control);
    EXPECT_EQ(push.procedureAtEnd, countingButton);
    EXPECT_FALSE(push.attachedAtEnd);
    EXPECT_EQ(push.window(), nullptr);
    EXPECT_EQ(push.previousProc(), DefWindowProcA);
    EXPECT_EQ(reachedButton[WM_NCDESTROY], 1);
}

LRESULT CALLBACK lastWords(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The control's previous procedure, which sets a procedure of its own at WM_NCDESTROY.
LRESULT CALLBACK resubclassingButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lastWords));
    return CallWindowProcA(buttonProc, window, message, wParam, lParam);
}

TEST_F(WidgetBase, AProcedureThePreviousOneSetsAtTheEndStays) {
    SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(resubclassingButton));
    WatchedPush push;
    ASSERT_TRUE(push.attach(control));
    dialog.destroy();
    EXPECT_EQ(push.finalCalls, 1);
    EXPECT_EQ(push.procedureAtEnd, lastWords);
}

TEST_F(WidgetBase, ReflectedNotificationsAreAnsweredWithoutTheButton) {
    Push push;
    ASSERT_TRUE(push.attach(control));
    for (const UINT reflected : {0x2000u + WM_COMMAND, 0x2000u + WM_DRAWITEM,
                                 0x2000u + WM_CTLCOLORBTN, 0x2000u + WM_NOTIFY}) {
        SendMessageA(control, reflected, 0, 0);
        EXPECT_EQ(reachedButton[reflected], 0) << std::hex << reflected;
    }
    SendMessageA(control, 0x2000 + WM_PAINT, 0, 0);  // not a reflected one: to the button
    EXPECT_EQ(reachedButton[0x2000 + WM_PAINT], 1);
}

TEST_F(WidgetBase, TheButtonsOwnFaceNeverShowsWhileHeldDown) {
    Push push;
    ASSERT_TRUE(push.attach(control));
    push.configure("title ''");
    leftDown(control, 5, 5);
    pumpFor(20ms);
    SendMessageA(control, BM_SETSTATE, TRUE, 0);  // the button's own pushed look
    pumpFor(10ms);
    const Capture p = captureClient(control);
    const int face = p.count(0x96979C) + p.count(0x86878C) + p.count(0xA0A1A5);
    const int bevelAndFrame = p.count(0x000000) + p.count(0xADAEB3) + p.count(0x5D5E61) +
                              p.count(0xAAABAE) + p.count(0xBCBDC0) + p.count(0x6F7073);
    EXPECT_EQ(face + bevelAndFrame, p.width * p.height);
    EXPECT_EQ(reachedButton[WM_PAINT], 0);
    leftUp(control, 5, 5);
    pumpFor(10ms);
}

// Destroys its own window from inside a handler: the detach waits for the outer dispatch.
class SelfDestroyingPush : public WatchedPush {
public:
    bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result, DWORD tableId) override {
        if (message == WM_APP) {
            nestedRecord = currentMessage();
            DestroyWindow(GetParent(window));
            windowAfterDestroy = this->window();
            result = 0;
            return true;
        }
        return Push::processMessage(window, message, wParam, lParam, result, tableId);
    }
    const MessageRecord* nestedRecord = nullptr;
    HWND windowAfterDestroy = nullptr;
};

TEST_F(WidgetBase, DetachWaitsForTheOutermostDispatch) {
    SelfDestroyingPush push;
    ASSERT_TRUE(push.attach(control));
    SendMessageA(control, WM_APP, 0, 0);
    ASSERT_NE(push.nestedRecord, nullptr);
    EXPECT_EQ(push.windowAfterDestroy, control);  // still attached inside the dispatch
    EXPECT_EQ(push.finalCalls, 1);                // let go when the outer one ended
    EXPECT_EQ(push.window(), nullptr);
    EXPECT_EQ(push.currentMessage(), nullptr);
}

TEST_F(WidgetBase, AWidgetDestroyedBeforeItsWindowGivesTheControlBack) {
    {
        auto push = std::make_unique<Push>();
        ASSERT_TRUE(push->attach(control));
    }
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_WNDPROC)), countingButton);
    EXPECT_EQ(GetPropA(control, Widget::kBindingProperty), nullptr);
    InvalidateRect(control, nullptr, FALSE);
    UpdateWindow(control);  // the button paints itself again; nothing reaches freed memory
    EXPECT_EQ(reachedButton[WM_PAINT], 1);
}

TEST_F(WidgetBase, WindowTextAndNotifyParent) {
    Push push;
    EXPECT_EQ(push.windowText(), "");
    ASSERT_TRUE(push.attach(control));
    EXPECT_EQ(push.windowText(), "title 'x'");
    push.notifyParent(3);
    ASSERT_EQ(dialog.notices.size(), 1u);
    EXPECT_EQ(dialog.notices[0].id, 1);
    EXPECT_EQ(dialog.notices[0].code, 3);
    EXPECT_EQ(dialog.notices[0].from, control);
}

}  // namespace
}  // namespace corvane::gui_test
