// The panel's widgets with the effect behind them, driven by the messages a user's mouse
// produces: a click on the bypass check, and refresh showing a value changed elsewhere.
#include <windows.h>

#include <chrono>
#include <cstdint>

#include "plugin_under_test.h"
#include "tests/support/gui/gui_test.h"

namespace corvane::editor_test {
namespace {

using namespace std::chrono_literals;

constexpr int kBypass = 1002;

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

    void click(int id) {
        HWND check = item(id);
        RECT r;
        GetClientRect(check, &r);
        gui_test::leftDown(check, 5, r.bottom / 2);
        gui_test::leftUp(check, 5, r.bottom / 2);
        gui_test::pumpFor(10ms);
    }

    PluginUnderTest plugin_;
    void* editor_ = nullptr;
    HWND host_ = nullptr;
    HWND panel_ = nullptr;
};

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
