// The real panel, opened through createEditor as a VESK host opens it, as a screen reader and a
// keyboard-only user meet it: each control read through oleacc, values and states that follow
// the effect after a refresh, the effect changed through the accessible objects, WinEvents seen
// by an out-of-context hook, Tab and the controls' keys from the host's dialog navigation, the
// focus cue, high contrast, and objects held past the panel's end.
#include <windows.h>
#include <oleacc.h>

#include <cmath>
#include <string>

#include "editor_on_host.h"
#include "tests/support/gui/high_contrast.h"
#include "tests/support/gui/screen_reader.h"

namespace corvane::editor_test {
namespace {

using namespace std::chrono_literals;
using gui_test::AccessibleHandle;
using gui_test::ReadOut;


class EditorAccessibility : public EditorOnHost {
protected:
    EditorAccessibility() : EditorOnHost(396, 244) {}
    void SetUp() override {
        EditorOnHost::SetUp();
        if (HasFatalFailure()) return;
        openPanel();
        SetForegroundWindow(host_);
        gui_test::pumpFor(10ms);
    }
    ReadOut read(int id) const { return AccessibleHandle(item(id)).read(); }
    // A key down and up at the focused control; the pump runs the host's dialog navigation.
    void key(UINT virtualKey) {
        HWND focus = GetFocus();
        gui_test::keyDown(focus, virtualKey);
        gui_test::keyUp(focus, virtualKey);
        gui_test::pumpFor(10ms);
    }
    void shiftTab() {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        key(VK_TAB);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }

    gui_test::ComApartment com_;
};

TEST_F(EditorAccessibility, EachControlReadsItsTitleRoleAndShownValue) {
    struct Row {
        int id;
        const char* name;
        long role;
        const char* value;
        const char* action;
    };
    const Row rows[] = {
        {kRoom, "Virtual Room", ROLE_SYSTEM_SLIDER, "30%", ""},
        {kGain, "Output Gain", ROLE_SYSTEM_SLIDER, "0.0dB", ""},
        {kBypass, "Bypass", ROLE_SYSTEM_CHECKBUTTON, "", "Check"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AccessibleHandle object(item(row.id));
        ASSERT_EQ(object.status(), S_OK);
        const ReadOut out = object.read();
        EXPECT_EQ(out.name, row.name);
        EXPECT_EQ(out.role, row.role);
        EXPECT_EQ(out.value, row.value);
        EXPECT_EQ(out.defaultAction, row.action);
        EXPECT_TRUE(out.state & STATE_SYSTEM_FOCUSABLE);
        EXPECT_FALSE(out.state & STATE_SYSTEM_CHECKED);
        std::printf("oleacc read: name \"%s\", role %ld, value \"%s\", state 0x%lX, "
                    "description \"%s\", default action \"%s\"\n",
                    out.name.c_str(), out.role, out.value.c_str(), out.state,
                    out.description.c_str(), out.defaultAction.c_str());
    }
}

TEST_F(EditorAccessibility, ValuesAndCheckedStateFollowTheEffectAfterARefresh) {
    AccessibleHandle room(item(kRoom)), gain(item(kGain)), bypass(item(kBypass));
    plugin_.setParameter(0, 0.75f);
    plugin_.setParameter(1, 0.25f);  // -12.0 dB
    plugin_.setBypass(1);
    EXPECT_EQ(room.read().value, "30%") << "shown before any refresh";
    EXPECT_EQ(refresh(), 1);
    gui_test::pumpFor(20ms);  // refresh posts to the panel's thread
    EXPECT_EQ(room.read().value, "75%");
    EXPECT_EQ(gain.read().value, "-12.0dB");
    EXPECT_TRUE(bypass.read().state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(bypass.read().defaultAction, "Uncheck");
}

TEST_F(EditorAccessibility, TheAccessibleObjectsChangeTheEffect) {
    AccessibleHandle bypass(item(kBypass));
    ASSERT_EQ(bypass.doDefaultAction(), S_OK);
    EXPECT_TRUE(gui_test::pumpUntil([&] { return plugin_.bypass() == 1; }, 2s));
    ASSERT_EQ(bypass.doDefaultAction(), S_OK);
    EXPECT_TRUE(gui_test::pumpUntil([&] { return plugin_.bypass() == 0; }, 2s));

    AccessibleHandle room(item(kRoom)), gain(item(kGain));
    EXPECT_EQ(room.putValue(L"45"), S_OK);
    EXPECT_FLOAT_EQ(plugin_.parameter(0), 0.45f);
    EXPECT_EQ(gain.putValue(L"-6"), S_OK);
    EXPECT_NEAR(plugin_.parameter(1), std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_EQ(gain.read().value, "-6.0dB");
    EXPECT_EQ(room.putValue(L"a lot"), E_INVALIDARG);
    EXPECT_FLOAT_EQ(plugin_.parameter(0), 0.45f);
}

TEST_F(EditorAccessibility, AHookSeesValueAndStateChanges) {
    gui_test::WinEventRecorder events;
    ASSERT_TRUE(events.hooked());
    plugin_.setParameter(0, 0.6f);
    plugin_.setBypass(1);
    refresh();
    EXPECT_TRUE(gui_test::pumpUntil(
        [&] {
            return events.count(EVENT_OBJECT_VALUECHANGE, item(kRoom)) > 0 &&
                   events.count(EVENT_OBJECT_STATECHANGE, item(kBypass)) > 0;
        },
        2s));
    EXPECT_EQ(events.count(EVENT_OBJECT_VALUECHANGE, item(kGain)), 0) << "the gain stayed";

    events.clear();
    SetFocus(item(kGain));
    key(VK_SUBTRACT);
    EXPECT_TRUE(gui_test::pumpUntil(
        [&] {
            return events.count(EVENT_OBJECT_FOCUS, item(kGain)) > 0 &&
                   events.count(EVENT_OBJECT_VALUECHANGE, item(kGain)) > 0;
        },
        2s));
}

// Keyboard only, from the host's own dialog navigation: Tab walks into the panel and through
// its three controls in order, Shift+Tab back; the keys change the values in the effect.
TEST_F(EditorAccessibility, KeyboardOnlyFromTheHostsDialogNavigation) {
    EXPECT_TRUE(GetWindowLongA(panel_, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    SetFocus(item(kBypass));
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), item(kRoom)) << "round from the last control to the first";
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), item(kGain));
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), item(kBypass));
    shiftTab();
    EXPECT_EQ(GetFocus(), item(kGain));
    shiftTab();
    EXPECT_EQ(GetFocus(), item(kRoom));

    key(VK_ADD);  // the room, one step of 1 %
    EXPECT_NEAR(plugin_.parameter(0), 0.31f, 1e-6);
    key(VK_TAB);
    key(VK_SUBTRACT);
    EXPECT_LT(plugin_.parameter(1), 1.0f);
    key(VK_TAB);
    key(VK_SPACE);
    EXPECT_EQ(plugin_.bypass(), 1);
    key(VK_RETURN);
    EXPECT_EQ(plugin_.bypass(), 0);
}

TEST_F(EditorAccessibility, TheFocusedControlShowsItsCue) {
    SetFocus(item(kBypass));
    gui_test::pumpFor(10ms);
    const gui_test::Capture unfocused = gui_test::captureClient(item(kRoom));
    SetFocus(item(kRoom));
    const gui_test::Capture focused = gui_test::captureClient(item(kRoom));
    int differing = 0;
    for (int y = 1; y < focused.height - 1; ++y)
        for (int x = 1; x < focused.width - 1; ++x)
            differing += focused.at(x, y) != unfocused.at(x, y) ? 1 : 0;
    EXPECT_GT(differing, focused.width / 2) << "the dotted cue inside the frame";
    EXPECT_EQ(focused.at(0, focused.height / 2), 0x000000u);
}

TEST_F(EditorAccessibility, HighContrastPaintsThePanelsControlsInSystemColours) {
    gui_test::HighContrastForModule highContrast(GetModuleHandleA("corvane_headphones.dll"));
    ASSERT_TRUE(highContrast.active());
    // The host hears of the change as a top-level window does and tells the panel.
    SendMessageA(panel_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    const auto sys = gui_test::systemColour;
    const gui_test::Capture check = gui_test::captureClient(item(kBypass));
    EXPECT_EQ(check.at(check.width - 4, check.height - 4), sys(COLOR_WINDOW));
    EXPECT_EQ(check.at(check.width - 1, check.height / 2), sys(COLOR_WINDOWTEXT));
    const gui_test::Capture room = gui_test::captureClient(item(kRoom));
    EXPECT_EQ(room.at(room.width / 8, room.height - 2), sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(room.at(room.width - 3, room.height - 2), sys(COLOR_WINDOW));
}

TEST_F(EditorAccessibility, ObjectsHeldPastThePanelAnswerDisconnected) {
    AccessibleHandle room(item(kRoom)), bypass(item(kBypass));
    ASSERT_TRUE(room && bypass);
    DestroyWindow(host_);
    host_ = nullptr;
    gui_test::pumpPending();
    BSTR name = nullptr;
    EXPECT_EQ(room.get()->get_accName(gui_test::selfChild(), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(bypass.doDefaultAction(), RPC_E_DISCONNECTED);
    EXPECT_EQ(room.putValue(L"10"), RPC_E_DISCONNECTED);
    // The editor goes too; the shells still answer, and go when the handles release them.
    PluginUnderTest::destroyEditor(editor_);
    editor_ = nullptr;
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(room.get()->get_accRole(gui_test::selfChild(), &role), RPC_E_DISCONNECTED);
}

}  // namespace
}  // namespace corvane::editor_test
