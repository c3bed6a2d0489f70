#pragma once
// What every panel test starts from: the plug-in loaded as a VESK host loads it, an editor from
// its factory, and a visible host window of the test's own to hold the panel. Torn down in the
// order a host does it: the host window first (and with it the panel), then the editor.

#include <windows.h>

#include <chrono>
#include <cstdint>

#include "host/resource_ids.h"
#include "plugin_under_test.h"
#include "tests/support/gui/gui_test.h"

namespace corvane::editor_test {

// The panel's items, by their dialog ids.
constexpr int kRoom = CORVANE_IDC_ROOM;
constexpr int kGain = CORVANE_IDC_GAIN;
constexpr int kBypass = CORVANE_IDC_BYPASS;

class EditorOnHost : public gui_test::ScreenTest {
protected:
    EditorOnHost(int hostWidth, int hostHeight) : hostWidth_(hostWidth), hostHeight_(hostHeight) {}

    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(plugin_.loaded());
        editor_ = plugin_.createEditor();
        ASSERT_NE(editor_, nullptr);
        host_ = createHostWindow(hostWidth_, hostHeight_);
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        if (host_) DestroyWindow(host_);
        PluginUnderTest::destroyEditor(editor_);
        gui_test::pumpPending();
    }

    void attach() { callSlot<int32_t>(editor_, editor_slot::attachEffect, plugin_.effect()); }
    int32_t createPanel(int32_t x, int32_t y, int32_t width, int32_t height) {
        return callSlot<int32_t>(editor_, editor_slot::createPanel, host_, x, y, width, height);
    }
    int32_t refresh() { return callSlot<int32_t>(editor_, editor_slot::refresh); }
    // The panel: the host window's one child, or null.
    HWND panel() const { return GetWindow(host_, GW_CHILD); }

    // The panel as a host opens it for the user: the effect attached, the natural size, its
    // first messages handled. The test's fixture for the panel's controls.
    void openPanel() {
        attach();
        ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
        panel_ = panel();
        ASSERT_NE(panel_, nullptr);
        gui_test::pumpFor(std::chrono::milliseconds(20));
    }
    HWND item(int id) const { return GetDlgItem(panel_, id); }

    PluginUnderTest plugin_;
    void* editor_ = nullptr;
    HWND host_ = nullptr;
    HWND panel_ = nullptr;  // after openPanel

private:
    int hostWidth_, hostHeight_;
};

}  // namespace corvane::editor_test
