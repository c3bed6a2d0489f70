// Push, Group and Check on a real dialog, worked with the messages a mouse and keyboard
// produce, checked by the pixels they paint: faces, bevels, frames and boxes (never glyphs).
#include <windows.h>

#include <thread>

#include "tests/widgets/widget_dialog.h"
#include "widgets/check.h"
#include "widgets/group.h"
#include "widgets/push.h"

namespace corvane::gui_test {
namespace {

using namespace std::chrono_literals;

constexpr int kPushId = 201;
constexpr int kCheckId = 202;
constexpr int kGroupId = 203;
constexpr int kOtherId = 204;
constexpr const char* kBypassScript =
    "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;foreColor=0x000000;"
    "litColor=0xFF8888;";

// What a capture of a button-like widget shows at its edges and face. The face is sampled at
// the bottom-right inside the bevel, away from the title and the Check's box.
struct Look {
    std::uint32_t face, topLeft, bottomRight, frame;
};

Look lookOf(const Capture& p) {
    const int w = p.width, h = p.height;
    return {p.at(w - 4, h - 4), p.at(w - 4, 1), p.at(w - 4, h - 2), p.at(w - 1, h / 2)};
}

// Whether the edges just inside the frame (rows 1 and h-2, columns 1 and w-2, without the
// corners) each have one colour throughout.
bool edgesUniform(const Capture& p) {
    const int w = p.width, h = p.height;
    return p.all(p.at(2, h - 2), 2, h - 2, w - 4, 1) && p.all(p.at(w - 2, 2), w - 2, 2, 1, h - 4) &&
           p.all(p.at(w - 4, 1), 12, 1, w - 14, 1);
}

class ButtonWidgets : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_NE(dialog.window(), nullptr);
        ASSERT_TRUE(dialog.attach(push, kPushId));
        ASSERT_TRUE(dialog.attach(check, kCheckId));
        ASSERT_TRUE(dialog.attach(group, kGroupId));
        SetFocus(dialog.control(kOtherId));
        pumpFor(10ms);
    }

    // The pointer onto the control, until its hover notice has come.
    template <class W>
    void hoverOver(W& widget, HWND control) {
        pointerMove(control, 20, 5);
        ASSERT_TRUE(pumpUntil([&] { return widget.hovering(); }, 2s));
    }

    WidgetDialog dialog{{
        {kPushId, "title ''", 10, 10, 60, 14},
        {kCheckId, kBypassScript, 10, 30, 60, 12},
        {kGroupId, "title 'Group'", 10, 50, 60, 20},
        {kOtherId, "other", 100, 10, 40, 14},
    }};
    Push push;
    Check check;
    Group group;
};

TEST_F(ButtonWidgets, FaceColoursAtRestHoverPressedAndLit) {
    struct Row {
        const char* what;
        Look expected;
    };
    std::vector<std::pair<Row, Look>> seen;
    HWND pushWindow = dialog.control(kPushId);
    HWND checkWindow = dialog.control(kCheckId);

    seen.push_back({{"Push at rest", {0x96979C, 0x96979C, 0x96979C, 0xADAEB3}},
                    lookOf(captureClient(pushWindow))});
    hoverOver(push, pushWindow);
    seen.push_back({{"Push under the pointer", {0xA0A1A5, 0xBCBDC0, 0x6F7073, 0xADAEB3}},
                    lookOf(captureClient(pushWindow))});
    EXPECT_TRUE(edgesUniform(captureClient(pushWindow)));
    leftDown(pushWindow, 20, 5);
    pumpUntil([&] { return push.pressed(); }, 1s);
    // Pressed: the button's own procedure took the focus, so the frame is black.
    seen.push_back({{"Push pressed", {0x86878C, 0x5D5E61, 0xAAABAE, 0x000000}},
                    lookOf(captureClient(pushWindow))});
    leftUp(pushWindow, 20, 5);
    pumpUntil([&] { return !push.pressed(); }, 1s);

    SetFocus(dialog.control(kOtherId));
    pumpFor(10ms);
    const Look checkRest = lookOf(captureClient(checkWindow));
    seen.push_back({{"bypass Check at rest", {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}}, checkRest});
    hoverOver(check, checkWindow);
    seen.push_back({{"bypass Check under the pointer", {0xFFFFFF, 0xFFFFFF, 0xB2B2B2, 0xFFFFFF}},
                    lookOf(captureClient(checkWindow))});
    leftDown(checkWindow, 40, 5);
    pumpUntil([&] { return check.getState() == 1; }, 1s);
    const Capture pressed = captureClient(checkWindow);
    seen.push_back({{"bypass Check pressed", {0xE5E5E5, 0xA0A0A0, 0xECECEC, 0x000000}},
                    lookOf(pressed)});
    leftUp(checkWindow, 40, 5);
    pointerLeave(checkWindow);
    SetFocus(dialog.control(kOtherId));
    pumpFor(20ms);
    const Capture lit = captureClient(checkWindow);
    seen.push_back({{"bypass Check lit, at rest", {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
                    lookOf(lit)});

    for (const auto& [row, look] : seen) {
        EXPECT_EQ(look.face, row.expected.face) << row.what;
        EXPECT_EQ(look.topLeft, row.expected.topLeft) << row.what;
        EXPECT_EQ(look.bottomRight, row.expected.bottomRight) << row.what;
        EXPECT_EQ(look.frame, row.expected.frame) << row.what;
    }
    // The lit box: 8 x 8 of litColor inside a black 10 x 10 outline at (2, 2); pressed, one
    // pixel right and down.
    EXPECT_TRUE(lit.all(0xFF8888, 3, 3, 8, 8));
    EXPECT_TRUE(lit.all(0x000000, 2, 2, 10, 1));
    EXPECT_TRUE(lit.all(0x000000, 2, 11, 10, 1));
    EXPECT_TRUE(lit.all(0x000000, 2, 2, 1, 10));
    EXPECT_TRUE(lit.all(0x000000, 11, 2, 1, 10));
    EXPECT_TRUE(pressed.all(0xFF8888, 4, 4, 8, 8));
    EXPECT_TRUE(pressed.all(0x000000, 3, 3, 10, 1));
}

// The box around the pixels of a capture, inside the bevel, that are not the face colour.
RECT contentBox(const Capture& p, std::uint32_t face) {
    RECT box{p.width, p.height, -1, -1};
    for (int y = 2; y < p.height - 2; ++y)
        for (int x = 2; x < p.width - 2; ++x)
            if (p.at(x, y) != face) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box;
}

TEST_F(ButtonWidgets, PressedTitleMovesOnePixelRightAndDown) {
    HWND pushWindow = dialog.control(kPushId);
    push.configure("title 'Push'");
    hoverOver(push, pushWindow);
    const RECT up = contentBox(captureClient(pushWindow), 0xA0A1A5);
    leftDown(pushWindow, 20, 5);
    pumpUntil([&] { return push.pressed(); }, 1s);
    const RECT down = contentBox(captureClient(pushWindow), 0x86878C);
    leftUp(pushWindow, 20, 5);
    // The glyphs' tops may lie in the bevel rows left out of the box: compare the other edges.
    ASSERT_GE(up.right, up.left) << "no title pixels";
    EXPECT_GE(up.left, 3);
    EXPECT_EQ(down.left, up.left + 1);
    EXPECT_EQ(down.right, up.right + 1);
    EXPECT_EQ(down.bottom, up.bottom + 1);
}

TEST_F(ButtonWidgets, LeavingWithTheButtonDownDrawsTheFaceFlat) {
    HWND pushWindow = dialog.control(kPushId);
    hoverOver(push, pushWindow);
    leftDown(pushWindow, 20, 5);
    pumpUntil([&] { return push.pressed(); }, 1s);
    pointerLeave(pushWindow);
    ASSERT_TRUE(pumpUntil([&] { return !push.hovering(); }, 1s));
    EXPECT_TRUE(push.pressed());
    const Look look = lookOf(captureClient(pushWindow));
    EXPECT_EQ(look.face, 0x96979Cu);
    EXPECT_EQ(look.bottomRight, 0x96979Cu);
    leftUp(pushWindow, 200, 200);
    pumpFor(10ms);
}

TEST_F(ButtonWidgets, ClicksStillReachTheParentFromTheButtonItself) {
    for (const int id : {kPushId, kCheckId}) {
        HWND control = dialog.control(id);
        leftDown(control, 10, 5);
        leftUp(control, 10, 5);
        EXPECT_TRUE(pumpUntil([&] { return dialog.count(id, BN_CLICKED) == 1; }, 2s)) << id;
        EXPECT_EQ(GetFocus(), control);  // the button took the focus on the press
    }
    EXPECT_EQ(check.getState(), 1);
}

TEST_F(ButtonWidgets, DoubleClickTogglesTwice) {
    HWND control = dialog.control(kCheckId);
    leftDoubleClick(control, 10, 5);
    pumpFor(30ms);
    EXPECT_EQ(check.getState(), 0);
}

TEST_F(ButtonWidgets, HeldSpaceTogglesOnEveryAutoRepeatAndClicksOnRelease) {
    HWND control = dialog.control(kCheckId);
    SetFocus(control);
    keyDown(control, VK_SPACE);
    keyDown(control, VK_SPACE, true);
    keyDown(control, VK_SPACE, true);
    pumpFor(20ms);
    EXPECT_EQ(check.getState(), 1);  // three toggles
    keyUp(control, VK_SPACE);
    EXPECT_TRUE(pumpUntil([&] { return dialog.count(kCheckId, BN_CLICKED) == 1; }, 2s));
    // E toggles too, another key reaches the button untouched. (In a dialog the return key
    // goes to the dialog's default button; a Check that gets it toggles all the same.)
    keyDown(control, 'E');
    keyUp(control, 'E');
    keyDown(control, 'X');
    keyUp(control, 'X');
    pumpFor(20ms);
    EXPECT_EQ(check.getState(), 0);
    SendMessageA(control, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageA(control, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
    EXPECT_EQ(check.getState(), 1);
}

// Wine's own button procedure repaints a button that loses the focus; one that does not
// shows that the widget itself asks for nothing then, so the focus frame stays.
WNDPROC buttonProc = nullptr;
LRESULT CALLBACK buttonWithoutFocusRepaint(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_KILLFOCUS) return 0;
    return CallWindowProcA(buttonProc, window, message, wParam, lParam);
}

TEST(CheckFocus, LosingTheFocusAsksForNoRepaint) {
    ASSERT_TRUE(haveScreen()) << kNoScreen;
    WidgetDialog dialog{{{1, kBypassScript, 5, 5, 60, 12}, {2, "other", 5, 20, 60, 12}}};
    HWND control = dialog.control(1);
    buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonWithoutFocusRepaint)));
    Check check;
    ASSERT_TRUE(check.attach(control));
    check.configure(nullptr);
    SetFocus(control);
    pumpFor(10ms);
    EXPECT_EQ(lookOf(captureClient(control)).frame, 0x000000u);
    SetFocus(dialog.control(2));
    pumpFor(10ms);
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(control, &pending, FALSE));
    EXPECT_EQ(lookOf(captureClient(control)).frame, 0x000000u);
    check.invalidate();
    EXPECT_EQ(lookOf(captureClient(control)).frame, 0xFFFFFFu);
}

TEST_F(ButtonWidgets, SetCheckChangesTheStateWithoutARepaint) {
    HWND control = dialog.control(kCheckId);
    captureClient(control);
    EXPECT_EQ(SendMessageA(control, BM_SETCHECK, 2, 0), 2);
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(control, &pending, FALSE));
    EXPECT_EQ(SendMessageA(control, BM_GETCHECK, 0, 0), 2);
    EXPECT_EQ(check.getState(), 2);
    leftDown(control, 10, 5);  // 2 counts as on: the next toggle gives 0
    leftUp(control, 10, 5);
    pumpFor(20ms);
    EXPECT_EQ(check.getState(), 0);
    check.setState(1);
    check.invalidate();
    EXPECT_TRUE(captureClient(control).all(0xFF8888, 3, 3, 8, 8));
}

// The editor panel's refresh sets the state and invalidates from its own thread; the paint
// that follows runs on the dialog's thread.
TEST_F(ButtonWidgets, StateSetFromAnotherThreadIsPaintedByTheOwner) {
    HWND control = dialog.control(kCheckId);
    captureClient(control);
    std::thread refresh([&] {
        check.setState(1);
        check.invalidate();
    });
    refresh.join();
    EXPECT_TRUE(pumpUntil([&] { return captureClient(control).all(0xFF8888, 3, 3, 8, 8); }, 2s));
}

TEST_F(ButtonWidgets, GroupFrameIgnoresTheFocus) {
    HWND control = dialog.control(kGroupId);
    SetFocus(control);
    group.invalidate();
    const Capture p = captureClient(control);
    EXPECT_EQ(GetFocus(), control);
    EXPECT_TRUE(p.all(0xADAEB3, 0, p.height - 1, p.width, 1));
    EXPECT_TRUE(p.all(0xADAEB3, p.width - 1, 0, 1, p.height));
    EXPECT_EQ(p.at(p.width - 3, p.height - 3), 0x96979Cu);
}

TEST(CheckAttach, TakesOverTheControlsCheckStateUnlessTheScriptSaysOtherwise) {
    ASSERT_TRUE(haveScreen()) << kNoScreen;
    WidgetDialog dialog{{
        {1, "", 5, 5, 50, 12, BS_AUTOCHECKBOX},
        {2, "state=0", 5, 20, 50, 12, BS_AUTOCHECKBOX},
        {3, "", 5, 35, 50, 12, BS_AUTO3STATE},
    }};
    SendMessageA(dialog.control(1), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(dialog.control(2), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(dialog.control(3), BM_SETCHECK, BST_INDETERMINATE, 0);
    Check checks[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dialog.attach(checks[i], i + 1));
    }
    EXPECT_EQ(checks[0].getState(), 1);
    EXPECT_EQ(checks[1].getState(), 0);
    EXPECT_EQ(checks[2].getState(), 1);
}

}  // namespace
}  // namespace corvane::gui_test
