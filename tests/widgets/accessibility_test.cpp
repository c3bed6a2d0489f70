// Every widget kind as a screen reader and a keyboard user meet it, on a real dialog: read
// through oleacc (AccessibleObjectFromWindow) as a screen reader reads it, its WinEvents seen
// by an out-of-context hook, worked by keys through the dialog manager, its focus cue and its
// high-contrast colours checked in the pixels it paints.
#include <windows.h>
#include <oleacc.h>

#include <string>

#include "tests/support/gui/high_contrast.h"
#include "tests/support/gui/screen_reader.h"
#include "tests/widgets/widget_dialog.h"
#include "widgets/check.h"
#include "widgets/choice.h"
#include "widgets/group.h"
#include "widgets/push.h"
#include "widgets/slider.h"

namespace corvane::gui_test {
namespace {

using namespace std::chrono_literals;

constexpr int kPushId = 401, kCheckId = 402, kGroupId = 403, kChoiceId = 404, kSliderId = 405;
constexpr int kOtherId = 406;  // a plain button that holds the focus away from the widgets
// Tests depend on two parts of this script: the title is the name the slider must read out, and
// snap=0.3 is the position SetUp gives it, read back as "30%".
constexpr const char* kRoomScript =
    "/*$%$c*/title 'Virtual Room';snap=0.3;darkColor=0x0395C8;borderColor=0x0395C8;"
    "blendColor=0x96D5F5;";
// The white backColor is the face that the high-contrast test expects to find before it switches
// the setting on.
constexpr const char* kBypassScript =
    "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;foreColor=0x000000;"
    "litColor=0xFF8888;";

// One of each kind, as the gallery's sheet shows them.
class AccessibleWidgets : public ScreenTest {
public:  // the cases' tables reach the widgets
    // A fatal failure in here keeps GoogleTest from running the test body, so the tests can take
    // the window and the five attached widgets for granted.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_NE(dialog.window(), nullptr);
        ASSERT_TRUE(dialog.attach(push, kPushId));
        ASSERT_TRUE(dialog.attach(check, kCheckId));
        ASSERT_TRUE(dialog.attach(group, kGroupId));
        ASSERT_TRUE(dialog.attach(choice, kChoiceId));
        // Items are numbered from 0 in this order; the tests use 0 for "Small", 1 for "Medium" and
        // 2 for "Large".
        choice.setItems({"Small", "Medium", "Large"});
        ASSERT_TRUE(dialog.attach(slider, kSliderId));
        slider.position = slider.snap;
        slider.quantize();
        // Each test starts with the focus on none of the five widgets, which the state check for
        // STATE_SYSTEM_FOCUSED relies on.
        SetFocus(control(kOtherId));
        pumpFor(20ms);
    }

    HWND control(int id) const { return dialog.control(id); }
    // A key pressed and released on the focused control, through the dialog manager.
    void press(int id, UINT key) {
        SetFocus(control(id));
        keyDown(control(id), key);
        keyUp(control(id), key);
        // keyDown and keyUp only post their messages, so without this pump the key would not have
        // acted yet when the caller looks at the result.
        pumpFor(10ms);
    }

    // Members are built from the top down and destroyed from the bottom up, so COM is ready before
    // the dialog and the widgets exist and is left only after they are gone. Keep it first.
    ComApartment com;
    WidgetDialog dialog{{
        {kPushId, "title 'Apply'", 10, 10, 60, 14},
        {kCheckId, kBypassScript, 10, 30, 60, 12},
        {kGroupId, "title 'Room size'", 10, 50, 60, 20},
        {kChoiceId, "title 'Size'", 80, 10, 80, 14},
        {kSliderId, kRoomScript, 80, 30, 90, 12},
        {kOtherId, "other", 80, 50, 40, 14},
    }, 220, 90};
    Push push;
    Check check;
    Group group;
    Choice choice;
    Slider slider;
};

TEST_F(AccessibleWidgets, EachKindReadsItsTitleRoleValueAndAction) {
    // Item 1 is the "Medium" that the Choice's row expects as its value.
    choice.select(1);
    struct Row {
        int id;
        const char* name;
        long role;
        HRESULT valueStatus;
        const char* value;
        const char* action;
    };
    const Row rows[] = {
        {kPushId, "Apply", ROLE_SYSTEM_PUSHBUTTON, DISP_E_MEMBERNOTFOUND, "", "Press"},
        {kCheckId, "Bypass", ROLE_SYSTEM_CHECKBUTTON, DISP_E_MEMBERNOTFOUND, "", "Check"},
        {kGroupId, "Room size", ROLE_SYSTEM_GROUPING, DISP_E_MEMBERNOTFOUND, "", ""},
        {kChoiceId, "Size", ROLE_SYSTEM_COMBOBOX, S_OK, "Medium", "Open"},
        {kSliderId, "Virtual Room", ROLE_SYSTEM_SLIDER, S_OK, "30%", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AccessibleHandle object(control(row.id));
        ASSERT_EQ(object.status(), S_OK);
        const ReadOut out = object.read();
        EXPECT_EQ(out.nameStatus, S_OK);
        EXPECT_EQ(out.name, row.name) << "the title, never the script";
        EXPECT_EQ(out.role, row.role);
        EXPECT_EQ(out.valueStatus, row.valueStatus);
        EXPECT_EQ(out.value, row.value);
        EXPECT_EQ(out.defaultAction, row.action);
        // An empty action in the table stands for a control without one, as the Group and the
        // Slider are here, and the status must then be S_FALSE rather than S_OK.
        EXPECT_EQ(out.actionStatus, *row.action ? S_OK : S_FALSE);
        EXPECT_TRUE(out.state & STATE_SYSTEM_FOCUSABLE);
        // The Check is included in this: nothing has checked it yet. STATE_SYSTEM_FOCUSED is clear
        // because SetUp left the focus on the plain button.
        EXPECT_FALSE(out.state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_UNAVAILABLE |
                                  STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_CHECKED));
        RECT frame{};
        GetWindowRect(control(row.id), &frame);
        EXPECT_TRUE(EqualRect(&out.location, &frame)) << "screen pixels of the control";
    }
}

TEST_F(AccessibleWidgets, StatesFollowFocusCheckEnabledAndVisible) {
    struct Case {
        const char* what;
        void (*act)(HWND);
        // Bits that must be on and bits that must be off after the step; 0 makes that half of the
        // check pass for any state.
        long set, clear;
    };
    // The steps act on one control and build on each other: "enabled again" undoes "disabled" and
    // "shown" undoes "hidden", so their order matters.
    const Case cases[] = {
        {"focused", [](HWND w) { SetFocus(w); }, STATE_SYSTEM_FOCUSED, 0},
        {"disabled", [](HWND w) { EnableWindow(w, FALSE); }, STATE_SYSTEM_UNAVAILABLE, 0},
        {"enabled again", [](HWND w) { EnableWindow(w, TRUE); }, 0, STATE_SYSTEM_UNAVAILABLE},
        {"hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }, STATE_SYSTEM_INVISIBLE, 0},
        {"shown", [](HWND w) { ShowWindow(w, SW_SHOW); }, 0, STATE_SYSTEM_INVISIBLE},
        {"checked", [](HWND w) { SendMessageA(w, BM_SETCHECK, 1, 0); }, STATE_SYSTEM_CHECKED, 0},
    };
    // One object serves all the steps, so the state has to be read from the control at each call
    // and not remembered from when the object was obtained.
    AccessibleHandle object(control(kCheckId));
    ASSERT_TRUE(object);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(control(kCheckId));
        const long state = object.read().state;
        EXPECT_EQ(state & c.set, c.set);
        EXPECT_EQ(state & c.clear, 0);
    }
    // The last step left the control checked, so the action on offer has turned round.
    EXPECT_EQ(object.read().defaultAction, "Uncheck");
}

TEST_F(AccessibleWidgets, OnlyTheControlItselfIsAChild) {
    for (int id : {kPushId, kCheckId, kGroupId, kChoiceId, kSliderId}) {
        AccessibleHandle object(control(id));
        ASSERT_TRUE(object);
        // Starts at -1 so that the expected 0 can only have been written by the call.
        long children = -1;
        EXPECT_EQ(object.get()->get_accChildCount(&children), S_OK);
        EXPECT_EQ(children, 0);
        BSTR name = nullptr;
        // Child numbers count from 1, with 0 for the object itself, so a control that reports no
        // children has to refuse 1 and 2 alike.
        EXPECT_EQ(object.get()->get_accName(childNumber(1), &name), E_INVALIDARG);
        EXPECT_EQ(name, nullptr);
        VARIANT role;
        VariantInit(&role);
        EXPECT_EQ(object.get()->get_accRole(childNumber(2), &role), E_INVALIDARG);
        EXPECT_EQ(object.get()->accDoDefaultAction(childNumber(1)), E_INVALIDARG);
        IDispatch* parent = nullptr;
        EXPECT_EQ(object.get()->get_accParent(&parent), S_OK);
        // A parent that is returned comes with a reference of its own, which the caller has to
        // release.
        if (parent) parent->Release();
    }
}

TEST_F(AccessibleWidgets, DefaultActionsWorkTheControlAsAClickWould) {
    AccessibleHandle checkObject(control(kCheckId));
    ASSERT_EQ(checkObject.doDefaultAction(), S_OK);
    // The parent's count is awaited while messages are pumped, for at most two seconds, so the
    // click need not have reached the parent when doDefaultAction returns.
    ASSERT_TRUE(pumpUntil([&] { return dialog.count(kCheckId, BN_CLICKED) == 1; }, 2s));
    EXPECT_EQ(check.getState(), 1);
    EXPECT_EQ(checkObject.read().defaultAction, "Uncheck");

    AccessibleHandle pushObject(control(kPushId));
    ASSERT_EQ(pushObject.doDefaultAction(), S_OK);
    EXPECT_TRUE(pumpUntil([&] { return dialog.count(kPushId, BN_CLICKED) == 1; }, 2s));

    // "Open" returns before the list's modal loop starts, which the driver then ends.
    PopupMenuDriver driver;
    // Armed before the action, because the menu's modal loop runs inside the later pump and the
    // test gets no turn of its own until the menu is closed. 2 picks "Large".
    driver.arm(2);
    AccessibleHandle choiceObject(control(kChoiceId));
    ASSERT_EQ(choiceObject.doDefaultAction(), S_OK);
    // The Choice tells its parent with notification code 0, which has the same value as
    // BN_CLICKED.
    EXPECT_TRUE(pumpUntil([&] { return dialog.count(kChoiceId, 0) == 1; }, 3s));
    EXPECT_TRUE(driver.seen().opened);
    EXPECT_EQ(choiceObject.read().value, "Large");

    AccessibleHandle groupObject(control(kGroupId));
    EXPECT_EQ(groupObject.doDefaultAction(), DISP_E_MEMBERNOTFOUND);
}

TEST_F(AccessibleWidgets, TypedValuesAreReadAsTheEditPopupReadsThem) {
    AccessibleHandle object(control(kSliderId));
    ASSERT_TRUE(object);
    EXPECT_EQ(object.putValue(L"45"), S_OK);
    // A typed number is a percentage: "45" becomes the position 0.45 and is read back as "45%".
    EXPECT_NEAR(slider.position, 0.45, 1e-9);
    EXPECT_EQ(object.read().value, "45%");
    EXPECT_EQ(dialog.count(kSliderId, 0), 1) << "the parent hears of it as of a typed value";
    // A word, an empty text and a text with no leading number. Each must leave the position at
    // 0.45 and the parent's count at 1, so a refusal has no side effect.
    for (const wchar_t* refused : {L"loud", L"", L"%5"}) {
        EXPECT_EQ(object.putValue(refused), E_INVALIDARG);
        EXPECT_NEAR(slider.position, 0.45, 1e-9);
    }
    EXPECT_EQ(dialog.count(kSliderId, 0), 1);

    AccessibleHandle choiceObject(control(kChoiceId));
    // A Choice takes the text of one of its items as its value, here item 0; a text that matches
    // none is refused.
    EXPECT_EQ(choiceObject.putValue(L"Small"), S_OK);
    EXPECT_EQ(choice.selected(), 0);
    EXPECT_EQ(choiceObject.putValue(L"Huge"), E_INVALIDARG);
    AccessibleHandle pushObject(control(kPushId));
    EXPECT_EQ(pushObject.putValue(L"1"), DISP_E_MEMBERNOTFOUND);
}

TEST_F(AccessibleWidgets, AnObjectHeldPastItsWindowAnswersDisconnected) {
    AccessibleHandle object(control(kSliderId));
    AccessibleHandle checkObject(control(kCheckId));
    ASSERT_TRUE(object && checkObject);
    // The handles were obtained while the window existed. The widget objects are members of the
    // fixture and still alive, so it is the loss of the window alone that has to disconnect them.
    dialog.destroy();
    pumpPending();
    BSTR name = nullptr;
    EXPECT_EQ(object.get()->get_accName(selfChild(), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(object.putValue(L"10"), RPC_E_DISCONNECTED);
    EXPECT_EQ(checkObject.doDefaultAction(), RPC_E_DISCONNECTED);
    long x, y, w, h;
    EXPECT_EQ(checkObject.get()->accLocation(&x, &y, &w, &h, selfChild()), RPC_E_DISCONNECTED);
    // The handles release the shells at the end of the test; nothing calls into the widgets.
}

TEST_F(AccessibleWidgets, ChangesRaiseWinEventsForAnOutOfContextHook) {
    WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    struct Case {
        const char* what;
        int id;
        DWORD event;
        // The cases are plain function pointers, which cannot capture the fixture, so it is passed
        // in.
        void (*act)(AccessibleWidgets&);
    };
    const Case cases[] = {
        {"slider plus key", kSliderId, EVENT_OBJECT_VALUECHANGE,
         [](AccessibleWidgets& t) { t.press(kSliderId, VK_ADD); }},
        {"slider value shown from elsewhere", kSliderId, EVENT_OBJECT_VALUECHANGE,
         [](AccessibleWidgets& t) {
             // No input message is involved: the value is set from code, and the event still has
             // to come.
             t.slider.position = 0.9;
             t.slider.quantize();
         }},
        {"check clicked", kCheckId, EVENT_OBJECT_STATECHANGE,
         [](AccessibleWidgets& t) {
             leftDown(t.control(kCheckId), 5, 5);
             leftUp(t.control(kCheckId), 5, 5);
         }},
        {"check set from elsewhere", kCheckId, EVENT_OBJECT_STATECHANGE,
         [](AccessibleWidgets& t) {
             // The case before has clicked the Check on, so going to 0 is a real change. Swapping
             // the two cases would leave nothing to announce.
             t.check.setState(0);
             t.check.invalidate();
         }},
        {"choice stepped", kChoiceId, EVENT_OBJECT_VALUECHANGE,
         [](AccessibleWidgets& t) { t.press(kChoiceId, VK_DOWN); }},
        {"focus taken", kPushId, EVENT_OBJECT_FOCUS,
         [](AccessibleWidgets& t) { SetFocus(t.control(kPushId)); }},
        {"title changed", kPushId, EVENT_OBJECT_NAMECHANGE,
         [](AccessibleWidgets& t) { t.push.configure("title 'Apply all'"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.act(*this);
        // Out-of-context events reach the hook through this thread's message loop, so they can
        // arrive only while the test pumps.
        EXPECT_TRUE(pumpUntil([&] { return events.count(c.event, control(c.id)) > 0; }, 2s));
    }
    // Nothing that changes nothing is announced.
    events.clear();
    InvalidateRect(control(kSliderId), nullptr, FALSE);
    // An event that must not come gives no condition to wait for, so the pump runs for its full
    // time before the count is read.
    pumpFor(30ms);
    EXPECT_EQ(events.count(EVENT_OBJECT_VALUECHANGE, control(kSliderId)), 0);
}

TEST_F(AccessibleWidgets, KeysWorkEveryKindThroughTheDialogManager) {
    // Return and space click a Push; return and space toggle a Check, the parent told each time.
    press(kPushId, VK_RETURN);
    press(kPushId, VK_SPACE);
    EXPECT_EQ(dialog.count(kPushId, BN_CLICKED), 2);
    press(kCheckId, VK_RETURN);
    EXPECT_EQ(check.getState(), 1);
    press(kCheckId, VK_SPACE);
    EXPECT_EQ(check.getState(), 0);
    EXPECT_EQ(dialog.count(kCheckId, BN_CLICKED), 2);

    // A Choice moves with the arrows and opens with F4 and with Alt+Down.
    choice.select(0);
    // Down and Right both step forward and Up steps back: from 0 to 1, to 2, and back to 1.
    press(kChoiceId, VK_DOWN);
    press(kChoiceId, VK_RIGHT);
    EXPECT_EQ(choice.selected(), 2);
    press(kChoiceId, VK_UP);
    EXPECT_EQ(choice.selected(), 1);
    {
        PopupMenuDriver driver;
        driver.arm(0);
        // Sent rather than posted: the call returns only after the control has handled the key,
        // menu loop included, so the driver can be asked right away.
        SendMessageA(control(kChoiceId), WM_KEYDOWN, VK_F4, 1);
        EXPECT_TRUE(driver.seen().opened);
        pumpPending();
        EXPECT_EQ(choice.selected(), 0);
    }
    {
        PopupMenuDriver driver;
        driver.arm(PopupMenuDriver::kCloseWithoutChoice);
        // Bit 29 of lParam says that Alt is held, and the low word is a repeat count of 1.
        SendMessageA(control(kChoiceId), WM_SYSKEYDOWN, VK_DOWN, 0x20000001);  // Alt held
        EXPECT_TRUE(driver.seen().opened);
    }

    // The Slider's context menu from the keyboard: the menu key, and Shift+F10.
    SetFocus(control(kSliderId));
    {
        PopupMenuDriver driver;
        driver.arm(PopupMenuDriver::kCloseWithoutChoice);
        SendMessageA(control(kSliderId), WM_KEYDOWN, VK_APPS, 1);
        EXPECT_TRUE(driver.seen().opened);
        RECT frame{};
        GetWindowRect(control(kSliderId), &frame);
        // A menu opened by key has no mouse position to go by, so it hangs from the control: its
        // top left corner must meet the Slider's bottom left one.
        EXPECT_EQ(driver.seen().frame.left, frame.left) << "below the Slider's left end";
        EXPECT_EQ(driver.seen().frame.top, frame.bottom);
    }
    {
        PopupMenuDriver driver;
        driver.arm(1);  // "Reset to &default"
        // Moved away from snap first, so that a reset to 0.3 can be told from a menu that did
        // nothing.
        slider.position = 0.8;
        BYTE keys[256];
        GetKeyboardState(keys);
        // A key message does not say whether Shift is held, so the thread's own key table is
        // changed; the high bit, 0x80, means down. It is cleared again after the call, or later
        // keys on this thread would count as shifted.
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        // F10 arrives as a system key even without Alt, so bit 29 stays clear here.
        SendMessageA(control(kSliderId), WM_SYSKEYDOWN, VK_F10, 1);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        EXPECT_TRUE(driver.seen().opened);
        pumpPending();
        EXPECT_NEAR(slider.position, slider.snap, 1e-9);
    }
}

// The cue inside the frame, drawn only while the control has the focus and its keyboard cues
// are not hidden (UISF_HIDEFOCUS, told by WM_UPDATEUISTATE as to the system's controls).
TEST_F(AccessibleWidgets, FocusCueShowsOnlyWithTheFocusAndUnhiddenCues) {
    for (int id : {kPushId, kCheckId, kChoiceId, kSliderId}) {
        SCOPED_TRACE(id);
        HWND w = control(id);
        // Each control gives up the focus first, so that its own unfocused picture can serve as
        // the baseline for both comparisons.
        SetFocus(control(kOtherId));
        const Capture unfocused = captureClient(w);
        SetFocus(w);
        // UIS_SET turns the hiding on and UIS_CLEAR turns it off, so the first capture is the one
        // without the cue. The focus stays on the control for both.
        SendMessageA(w, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
        const Capture hidden = captureClient(w);
        SendMessageA(w, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        const Capture cue = captureClient(w);
        // Inside the frame, row 1 from column 2: the cue's dots, or the face without them.
        int cueDots = 0, hiddenDots = 0;
        for (int x = 2; x < cue.width - 2; ++x) {
            cueDots += cue.at(x, 1) != unfocused.at(x, 1) ? 1 : 0;
            hiddenDots += hidden.at(x, 1) != unfocused.at(x, 1) ? 1 : 0;
        }
        // The loop looks at width - 4 columns and a dotted line leaves gaps, so a third of them is
        // enough: for a control 64 pixels wide, 20 of 60.
        EXPECT_GE(cueDots, (cue.width - 4) / 3) << "the dotted cue along the top";
        EXPECT_EQ(hiddenDots, 0) << "hidden cues: only the frame shows the focus";
        EXPECT_EQ(cue.at(0, cue.height / 2), 0x000000u) << "the focus frame";
    }
}

// With high contrast on, every kind paints in the user's system colours, and a change of the
// setting repaints without anything else asking.
TEST_F(AccessibleWidgets, HighContrastPaintsInSystemColours) {
    const auto sys = systemColour;
    const std::uint32_t window = sys(COLOR_WINDOW), text = sys(COLOR_WINDOWTEXT),
                        highlight = sys(COLOR_HIGHLIGHT);
    // The Check is switched on and the Slider put at its middle so that both have a highlighted
    // part to sample later.
    check.setState(1);
    slider.position = 0.5;
    slider.quantize();
    pumpFor(20ms);
    const Capture before = captureClient(control(kCheckId));
    ASSERT_EQ(before.at(before.width - 4, before.height - 4), 0xFFFFFFu);  // the script's face

    HighContrastForModule highContrast(GetModuleHandleA(nullptr));
    // Without this the checks below would be made on the ordinary colours.
    ASSERT_TRUE(highContrast.active());
    // The system broadcasts this message to top-level windows only, so the test sends it to each
    // control itself. Nothing here invalidates them: the repaint has to come from their handling
    // of the message.
    for (int id : {kPushId, kCheckId, kGroupId, kChoiceId, kSliderId})
        SendMessageA(control(id), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    for (int id : {kPushId, kCheckId, kGroupId, kChoiceId}) {
        SCOPED_TRACE(id);
        const Capture p = captureClient(control(id));
        EXPECT_EQ(p.at(p.width - 4, p.height - 4), window) << "face";
        EXPECT_EQ(p.at(p.width - 1, p.height / 2), text) << "frame";
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t c = p.at(x, y);
                // Text is drawn with smoothing off, so every pixel is one of the three.
                if (c != window && c != text && c != highlight) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << c;
                    // Leaves the whole test at the first wrong pixel, since one wrong colour would
                    // otherwise report a failure for each pixel it covers. The Slider's checks
                    // below are then skipped too.
                    return;
                }
            }
    }
    const Capture lit = captureClient(control(kCheckId));
    EXPECT_EQ(lit.at(6, 6), highlight) << "the lit box";
    const Capture bar = captureClient(control(kSliderId));
    // With the Slider at 0.5, a quarter of the width lies in the filled half and three quarters in
    // the empty one.
    EXPECT_EQ(bar.at(bar.width / 4, bar.height - 2), highlight) << "the filled part";
    EXPECT_EQ(bar.at(bar.width * 3 / 4, bar.height - 2), window) << "the empty part";
}

}  // namespace
}  // namespace corvane::gui_test
