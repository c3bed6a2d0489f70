// The editor panel in a host's window, reached through get_vesk and the editor's slots: its
// natural size, placing and sizing, what it paints, replacing it, ending it early, and the
// edge cases without an effect or before there is a panel.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "editor_on_host.h"

namespace corvane::editor_test {
namespace {

using namespace std::chrono_literals;

class EditorPanel : public EditorOnHost {
protected:
    EditorPanel() : EditorOnHost(420, 260) {}
};

TEST_F(EditorPanel, MeasuredSizeIsTheSizeOfThePanelItMakes) {
    attach();
    const int32_t width = callSlot<int32_t>(editor_, editor_slot::getWidth);
    const int32_t height = callSlot<int32_t>(editor_, editor_slot::getHeight);
    // 264 x 150 dialog units at the 6 x 13 base units of "MS Shell Dlg" 8: the bitmap's size.
    EXPECT_EQ(width, 396);
    EXPECT_EQ(height, 244);
    // The measurements leave no window behind.
    EXPECT_EQ(panel(), nullptr);

    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    ASSERT_NE(panel(), nullptr);
    const RECT r = windowRectInParent(panel());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_TRUE(IsWindowVisible(panel()));
    EXPECT_EQ(GetWindowLongA(panel(), GWL_STYLE) & WS_CHILD, WS_CHILD);
}

TEST_F(EditorPanel, PlacedAtAPointOrGivenASize) {
    attach();
    struct Case {
        int32_t x, y, w, h;
        RECT expected;
    };
    const Case cases[] = {
        {10, 20, 0, 0, {10, 20, 10 + 396, 20 + 244}},
        {0, 0, 100, 50, {0, 0, 100, 50}},
        {5, 6, -1, 30, {5, 6, 5 + 396, 36}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(createPanel(c.x, c.y, c.w, c.h), 1);
        gui_test::pumpPending();
        const RECT r = windowRectInParent(panel());
        EXPECT_EQ(r.left, c.expected.left) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// The panel shows bitmap 205 from its top-left corner: a point away from the widgets has the
// bitmap's own colour there.
TEST_F(EditorPanel, PaintsTheBackgroundBitmap) {
    attach();
    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    gui_test::pumpFor(30ms);
    const gui_test::Capture shown = gui_test::captureClient(panel());
    ASSERT_EQ(shown.width, 396);
    ASSERT_EQ(shown.height, 244);

    HMODULE dll = GetModuleHandleA("corvane_headphones.dll");
    HBITMAP bitmap = LoadBitmapA(dll, MAKEINTRESOURCEA(205));
    ASSERT_NE(bitmap, nullptr);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const gui_test::Capture drawn = gui_test::captureDc(memory, 0, 0, 396, 244);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);

    const POINT away[] = {{4, 4}, {200, 20}, {390, 100}, {20, 230}, {300, 150}};
    for (POINT p : away) {
        EXPECT_EQ(shown.at(p.x, p.y), drawn.at(p.x, p.y)) << p.x << ", " << p.y;
    }
}

TEST_F(EditorPanel, RefreshBeforeThereIsAPanelDoesNothing) {
    attach();
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(EditorPanel, SecondCreatePanelReplacesTheFirst) {
    attach();
    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    HWND first = panel();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(createPanel(10, 20, 0, 0), 1);
    HWND second = panel();
    ASSERT_NE(second, nullptr);
    // The first panel's object is gone, and its window with it: nothing is left that could
    // lead a message into freed memory.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(second, first);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(refresh(), 1);
    gui_test::pumpFor(20ms);
    EXPECT_TRUE(IsWindowVisible(second));
}

TEST_F(EditorPanel, DestroyingTheEditorWhileThePanelLivesTakesThePanelWindowAlong) {
    attach();
    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    HWND window = panel();
    ASSERT_NE(window, nullptr);
    PluginUnderTest::destroyEditor(editor_);
    editor_ = nullptr;
    EXPECT_FALSE(IsWindow(window));
    // The host goes on working: messages to its remaining windows are safe.
    InvalidateRect(host_, nullptr, TRUE);
    gui_test::pumpFor(20ms);
    EXPECT_TRUE(IsWindow(host_));
}

// From another thread the editor cannot end the panel window itself: it asks the panel's thread
// to, and waits for that, so the object still outlives its window.
// In a child process: a destroy that hangs is ended with it.
TEST_F(EditorPanel, DestroyFromAnotherThreadEndsThePanelOnItsOwnThread) {
    if (gui_test::ranInChildProcess(60s)) return;
    attach();
    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    HWND window = panel();
    ASSERT_NE(window, nullptr);
    std::atomic<bool> done{false};
    void* editor = editor_;
    editor_ = nullptr;
    std::thread other([editor, &done] {
        PluginUnderTest::destroyEditor(editor);
        done = true;
    });
    EXPECT_TRUE(gui_test::pumpUntil([&] { return done.load(); }, 5s))
        << "destroy from another thread did not return while the panel's thread pumped";
    other.join();  // if it hangs, the parent ends this process
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(EditorPanel, WithAnEffectTheWidgetsTakeTheItemsOver) {
    attach();
    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    for (int id : {kRoom, kGain, kBypass}) {
        HWND item = GetDlgItem(panel(), id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(GetWindowLongA(item, GWL_STYLE) & 0x0F, BS_OWNERDRAW) << id;
    }
}

TEST_F(EditorPanel, WithoutAnEffectTheItemsStayPlainButtons) {
    ASSERT_EQ(createPanel(0, 0, 0, 0), 1);
    ASSERT_NE(panel(), nullptr);
    for (int id : {kRoom, kGain, kBypass}) {
        HWND item = GetDlgItem(panel(), id);
        ASSERT_NE(item, nullptr) << id;
        // A widget that takes an item over makes it owner-drawn; a plain button is not.
        EXPECT_NE(GetWindowLongA(item, GWL_STYLE) & 0x0F, BS_OWNERDRAW) << id;
    }
    // A click on a plain item reaches the panel and changes nothing.
    const float room = plugin_.parameter(0);
    SendMessageA(panel(), WM_COMMAND, MAKEWPARAM(kRoom, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel(), kRoom)));
    EXPECT_EQ(plugin_.parameter(0), room);
    EXPECT_EQ(refresh(), 1);
}

}  // namespace
}  // namespace corvane::editor_test
