// The panel's widgets with the effect behind them, driven by the messages a user's mouse and
// keyboard produce: a drag on the gain slider, a key on the room slider, a click on the bypass
// check; refresh showing values changed elsewhere, also from another thread during a drag.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "editor_on_host.h"

namespace corvane::editor_test {
namespace {

using namespace std::chrono_literals;

constexpr double kMouseStep = 1.0 / 768.0;  // the sliders' position change per drag pixel
constexpr double kRoomKeyStep = 0.01;        // the room's (PERCENT) change per plus key

class EditorWidgets : public EditorOnHost {
protected:
    EditorWidgets() : EditorOnHost(396, 244) {}
    void SetUp() override {
        EditorOnHost::SetUp();
        if (HasFatalFailure()) return;
        openPanel();
    }

    void click(int id) {
        HWND check = item(id);
        RECT r;
        GetClientRect(check, &r);
        gui_test::leftDown(check, 5, r.bottom / 2);
        gui_test::leftUp(check, 5, r.bottom / 2);
        gui_test::pumpFor(10ms);
    }

    // A left-button drag on a slider by dx pixels, one pixel per motion; the slider puts the
    // cursor back to its anchor after each step, so every motion is relative to the press.
    void drag(int id, int dx) {
        HWND slider = item(id);
        gui_test::leftDown(slider, 60, 8);
        gui_test::pumpPending();
        const int direction = dx < 0 ? -1 : 1;
        for (int i = 0; i < std::abs(dx); ++i) {
            gui_test::pointerMove(slider, 60 + direction, 8, MK_LBUTTON);
            gui_test::pumpPending();
        }
        gui_test::leftUp(slider, 60, 8);
        gui_test::pumpPending();
    }

    void key(int id, UINT virtualKey) {
        SetFocus(item(id));
        gui_test::keyDown(item(id), virtualKey);
        gui_test::keyUp(item(id), virtualKey);
        gui_test::pumpPending();
    }

};

// Whatever item the user changes, the panel sends all three values: the one changed and the two
// others as the panel shows them, which overwrites what was set elsewhere without a refresh.
TEST_F(EditorWidgets, EveryChangeSendsAllThreeShownValues) {
    const float shownRoom = plugin_.parameter(0);  // 0.3, shown since createPanel
    const float shownGain = plugin_.parameter(1);  // 1.0
    ASSERT_FLOAT_EQ(shownRoom, 0.3f);
    ASSERT_FLOAT_EQ(shownGain, 1.0f);

    struct Case {
        const char* what;
        std::function<void()> act;
        float room, gain;
        int32_t bypass;
    };
    // The gain slider's scale is squared (value = position^2); the room's is linear.
    const float draggedGain = static_cast<float>((1.0 - 10 * kMouseStep) * (1.0 - 10 * kMouseStep));
    const float steppedRoom = static_cast<float>(shownRoom + kRoomKeyStep);
    const Case cases[] = {
        {"gain dragged 10 pixels left", [this] { drag(kGain, -10); }, shownRoom, draggedGain, 0},
        {"room one plus key", [this] { key(kRoom, VK_ADD); }, steppedRoom, draggedGain, 0},
        {"bypass clicked", [this] { click(kBypass); }, steppedRoom, draggedGain, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Elsewhere, with no refresh: the panel still shows the previous values.
        plugin_.setParameter(0, 0.9f);
        plugin_.setParameter(1, 0.1f);
        plugin_.setBypass(c.bypass ? 0 : 1);
        c.act();
        EXPECT_NEAR(plugin_.parameter(0), c.room, 1e-6);
        EXPECT_NEAR(plugin_.parameter(1), c.gain, 1e-6);
        EXPECT_EQ(plugin_.bypass(), c.bypass);
    }
}

TEST_F(EditorWidgets, RefreshShowsSliderValuesChangedElsewhere) {
    plugin_.setParameter(0, 0.75f);
    plugin_.setParameter(1, 0.25f);  // position 0.5 on the squared scale
    EXPECT_EQ(refresh(), 1);
    // Any change from the panel sends what the sliders now show.
    plugin_.setParameter(0, 0.0f);
    plugin_.setParameter(1, 0.0f);
    click(kBypass);
    EXPECT_FLOAT_EQ(plugin_.parameter(0), 0.75f);
    EXPECT_FLOAT_EQ(plugin_.parameter(1), 0.25f);
}

// jetAudio refreshes from its own thread. Here another thread sets the gain and refreshes
// hundreds of times while the user drags the gain slider on the panel's thread; the panel must
// neither crash nor wait for it, and once the calls stop it shows the last value set.
// In a child process: a refresh that hangs is ended with it.
TEST_F(EditorWidgets, RefreshFromAnotherThreadDuringADrag) {
    if (gui_test::ranInChildProcess(60s)) return;
    HWND slider = item(kGain);
    gui_test::leftDown(slider, 60, 8);
    gui_test::pumpPending();

    void* effect = plugin_.effect();
    void* editor = editor_;
    std::atomic<bool> done{false};
    const auto setAndRefresh = [effect, editor](float gain) {
        callSlot<void>(effect, effect_slot::setParameterValue, int32_t{1}, gain);
        callSlot<int32_t>(editor, editor_slot::refresh);
    };
    std::thread other([setAndRefresh, &done] {
        for (int i = 0; i < 400; ++i) {
            setAndRefresh(static_cast<float>(i % 100) / 100.0f);
            std::this_thread::sleep_for(200us);  // spread over many of the drag's motions
        }
        done = true;
    });
    int direction = -1;
    const bool finished = gui_test::pumpUntil(
        [&] {
            gui_test::pointerMove(slider, 60 + direction, 8, MK_LBUTTON);
            direction = -direction;
            return done.load();
        },
        10s);
    EXPECT_TRUE(finished) << "the refreshes from another thread did not finish during the drag";
    other.join();  // if it hangs, the parent ends this process
    gui_test::pumpPending();

    // The last word from elsewhere, with the pointer still: the panel takes it over, and the
    // release that ends the drag sends exactly that value back.
    std::thread last([setAndRefresh] { setAndRefresh(0.25f); });
    last.join();  // refresh only posts: it never waits for the panel
    gui_test::pumpPending();
    gui_test::leftUp(slider, 60, 8);
    gui_test::pumpPending();
    EXPECT_FLOAT_EQ(plugin_.parameter(1), 0.25f);
    EXPECT_TRUE(IsWindow(panel_));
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

}  // namespace
}  // namespace corvane::editor_test
