// A host that opens and closes the editor again and again: createEditor, attachEffect, a new
// host window, createPanel, the host window destroyed, destroy(1). After the first cycle (which
// makes what the process keeps for good: window classes, the font, the dialog manager's own
// objects) the counts of GDI objects, windows and menus, and kernel handles must stay put.
#include <windows.h>

#include <chrono>

#include "plugin_under_test.h"
#include "tests/support/gui/gui_test.h"

namespace corvane::editor_test {
namespace {

using namespace std::chrono_literals;

struct Counts {
    int gdi, user, handles;
};

Counts countNow() {
    return {gui_test::gdiObjectCount(), gui_test::userObjectCount(),
            gui_test::kernelHandleCount()};
}

using EditorCycles = gui_test::ScreenTest;

TEST_F(EditorCycles, HundredOpenCloseCyclesLeaveNothingBehind) {
    PluginUnderTest plugin;
    ASSERT_TRUE(plugin.loaded());
    void* effect = plugin.effect();

    const auto cycle = [&] {
        void* editor = plugin.createEditor();
        ASSERT_NE(editor, nullptr);
        callSlot<int32_t>(editor, editor_slot::attachEffect, effect);
        HWND host = createHostWindow(400, 250);
        ASSERT_NE(host, nullptr);
        callSlot<int32_t>(editor, editor_slot::createPanel, host, 0, 0, 0, 0);
        UpdateWindow(host);
        gui_test::pumpPending();
        DestroyWindow(host);
        PluginUnderTest::destroyEditor(editor);
        gui_test::pumpPending();
    };

    cycle();
    const Counts before = countNow();
    for (int i = 0; i < 100; ++i) cycle();
    const Counts after = countNow();
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
    EXPECT_EQ(after.handles, before.handles);
}

}  // namespace
}  // namespace corvane::editor_test
