// The panel's widgets with the effect behind them, driven by the messages a user's mouse
// produces: a drag on the gain slider, a click on the bypass check, refresh showing values
// changed elsewhere, and refresh from another thread while the user drags.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "plugin_under_test.h"
#include "tests/support/gui/gui_test.h"

namespace corvane::editor_test {
namespace {

using namespace std::chrono_literals;

constexpr int kRoom = 1000, kGain = 1001, kBypass = 1002;

class EditorWidgets : public gui_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(plugin_.loaded());
        editor_ = plugin_.createEditor();
        ASSERT_NE(editor_, nullptr);
        host_ = createHostWindow(396, 244);
        ASSERT_NE(host_, nullptr);
        callSlot<int32_t>(editor_, editor_slot::attachEffect, plugin_.effect());
        ASSERT_EQ(callSlot<int32_t>(editor_, editor_slot::createPanel, host_, 0, 0, 0, 0), 1);
        panel_ = GetWindow(host_, GW_CHILD);
        ASSERT_NE(panel_, nullptr);
        gui_test::pumpFor(20ms);
    }
    void TearDown() override {
        if (host_) DestroyWindow(host_);
        PluginUnderTest::destroyEditor(editor_);
        gui_test::pumpPending();
    }

    HWND item(int id) const { return GetDlgItem(panel_, id); }
    int32_t refresh() { return callSlot<int32_t>(editor_, editor_slot::refresh); }

    // A drag with the left button on a slider, `dx` pixels to the right in steps of 4.
    void drag(int id, int dx) {
        HWND slider = item(id);
        RECT r;
        GetClientRect(slider, &r);
        const int x = r.right / 2, y = r.bottom / 2;
        gui_test::leftDown(slider, x, y);
        gui_test::pumpPending();
        for (int moved = 4; moved <= dx; moved += 4) {
            gui_test::pointerMove(slider, x + moved, y, MK_LBUTTON);
            gui_test::pumpPending();
        }
        gui_test::leftUp(slider, x + dx, y);
        gui_test::pumpFor(10ms);
    }

    void click(int id) {
        HWND check = item(id);
        RECT r;
        GetClientRect(check, &r);
        gui_test::leftDown(check, 5, r.bottom / 2);
        gui_test::leftUp(check, 5, r.bottom / 2);
        gui_test::pumpFor(10ms);
    }

    // Whether the room slider's bar is filled at `fraction` of its width: the filled part is
    // drawn from darkColor 0x0395C8 towards blendColor 0x96D5F5 (blue), the empty part in
    // shades of the grey backColor.
    bool roomFilledAt(double fraction) {
        const gui_test::Capture bar = gui_test::captureClient(item(kRoom));
        const uint32_t p = bar.at(static_cast<int>(bar.width * fraction), bar.height - 3);
        const int r = p >> 16 & 0xFF, b = p & 0xFF;
        return b > r + 60;
    }

    PluginUnderTest plugin_;
    void* editor_ = nullptr;
    HWND host_ = nullptr;
    HWND panel_ = nullptr;
};

TEST_F(EditorWidgets, DraggingTheGainSliderWritesAllThreeValues) {
    // Values the panel does not show yet (no refresh): the drag must overwrite them with the
    // widgets' own, proving that every change sends all three.
    const float roomShown = plugin_.parameter(0);
    plugin_.setParameter(0, 0.9f);
    plugin_.setBypass(1);
    const float gainBefore = plugin_.parameter(1);

    drag(kGain, 40);
    EXPECT_GT(plugin_.parameter(1), gainBefore);
    EXPECT_FLOAT_EQ(plugin_.parameter(0), roomShown);
    EXPECT_EQ(plugin_.bypass(), 0);
}

TEST_F(EditorWidgets, ClickingTheCheckTogglesBypassAndRefreshShowsItsLaterChange) {
    ASSERT_EQ(plugin_.bypass(), 0);
    click(kBypass);
    EXPECT_EQ(plugin_.bypass(), 1);
    EXPECT_EQ(SendMessageA(item(kBypass), BM_GETCHECK, 0, 0), 1);
    click(kBypass);
    EXPECT_EQ(plugin_.bypass(), 0);

    plugin_.setBypass(1);  // elsewhere: the host, or jetAudio
    EXPECT_EQ(SendMessageA(item(kBypass), BM_GETCHECK, 0, 0), 0) << "shown before any refresh";
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(SendMessageA(item(kBypass), BM_GETCHECK, 0, 0), 1);
}

TEST_F(EditorWidgets, RefreshMovesTheSliderToTheEffectsValue) {
    plugin_.setParameter(0, 0.95f);
    refresh();
    gui_test::pumpFor(10ms);
    EXPECT_TRUE(roomFilledAt(0.8));
    plugin_.setParameter(0, 0.05f);
    refresh();
    gui_test::pumpFor(10ms);
    EXPECT_FALSE(roomFilledAt(0.8));
    EXPECT_FALSE(roomFilledAt(0.5));
}

TEST_F(EditorWidgets, SecondPanelIsTheOneRefreshActsOn) {
    ASSERT_EQ(callSlot<int32_t>(editor_, editor_slot::createPanel, host_, 0, 0, 0, 0), 1);
    panel_ = GetWindow(host_, GW_CHILD);
    gui_test::pumpFor(10ms);
    plugin_.setParameter(0, 0.95f);
    refresh();
    gui_test::pumpFor(10ms);
    EXPECT_TRUE(roomFilledAt(0.8));
}

// jetAudio calls refresh on its own thread while the user works the panel: the update is posted
// to the panel's thread, the caller never waits, nothing tears, and once the user lets go the
// panel shows the last value set elsewhere.
TEST_F(EditorWidgets, RefreshFromAnotherThreadDuringADrag) {
    std::atomic<bool> hammered{false}, userDone{false};
    void* editor = editor_;
    PluginUnderTest* plugin = &plugin_;
    std::thread other([&] {
        for (int i = 0; i < 400; ++i) {
            plugin->setParameter(0, (i % 2) ? 0.1f : 0.6f);
            callSlot<int32_t>(editor, editor_slot::refresh);
            if (i % 50 == 0) Sleep(1);
        }
        hammered = true;
        while (!userDone) Sleep(1);
        plugin->setParameter(0, 0.95f);
        callSlot<int32_t>(editor, editor_slot::refresh);
    });
    // The user drags the gain slider meanwhile.
    const auto start = std::chrono::steady_clock::now();
    while (!hammered && std::chrono::steady_clock::now() - start < 10s) drag(kGain, 16);
    userDone = true;
    other.join();
    ASSERT_TRUE(hammered);
    gui_test::pumpFor(30ms);
    EXPECT_FLOAT_EQ(plugin_.parameter(0), 0.95f);
    EXPECT_TRUE(roomFilledAt(0.8));
}

}  // namespace
}  // namespace corvane::editor_test
