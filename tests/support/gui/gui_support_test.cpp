// The GUI test helpers on the screen the test run provides: dialogs from in-memory templates
// get Windows' dialog metrics, painted pixels read back exactly, posted input reaches a
// Button control as a user's would, and the object counts see one object come and go.
#include "tests/support/gui/gui_test.h"

#include <gtest/gtest-spi.h>

#include <chrono>
#include <cstdint>

namespace corvane::gui_test {
namespace {

constexpr int kButtonId = 101;

// Lives on the test's stack and reaches the dialog as a raw pointer, so it has to outlast the
// dialog.
struct ClickLog {
    int clicks = 0;
};

// Keeps the create() parameter, which arrives as lParam of WM_INITDIALOG, in the dialog's
// DWLP_USER slot, because later messages do not carry it. Answering TRUE to WM_COMMAND marks the
// click as handled.
INT_PTR CALLBACK clickCounter(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
        reinterpret_cast<ClickLog*>(GetWindowLongPtrA(dialog, DWLP_USER))->clicks++;
        return TRUE;
    }
    return FALSE;
}

using GuiSupport = ScreenTest;

TEST_F(GuiSupport, MsShellDlg8GivesWindowsDialogBaseUnits) {
    // Without a caption or frame the client area is the whole window, so it can be compared with
    // the template's size.
    const DialogTemplate panel(10, 10, 264, 150, "base units", WS_POPUP | WS_VISIBLE);
    HWND dialog = panel.create();
    ASSERT_NE(dialog, nullptr);
    // MapDialogRect scales x by base width / 4 and y by base height / 8, so a 4 x 8 box comes back
    // as the base units themselves.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    RECT client{};
    GetClientRect(dialog, &client);
    // 264 * 6 / 4 = 396, and 150 * 13 / 8 = 243.75, which rounds to 244.
    EXPECT_EQ(client.right, 396);
    EXPECT_EQ(client.bottom, 244);
    DestroyWindow(dialog);
}

// Captions draw their buttons with the symbol font Marlett; a prefix without it falls back to
// another font and shows the buttons as the letters "0 1 r" (scripts/wine-prefix.sh).
TEST_F(GuiSupport, CaptionButtonFontMarlettIsInstalled) {
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, "Marlett");
    ASSERT_NE(font, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    EXPECT_STREQ(face, "Marlett");
}

LRESULT CALLBACK twoColours(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    // BeginPaint validates the update region. Without it PeekMessageA would keep yielding WM_PAINT
    // and the pump's dispatch loop would not end.
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH left = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    HBRUSH right = CreateSolidBrush(RGB(0xFE, 0x01, 0x80));
    RECT half = client;
    // FillRect leaves out the right and bottom edges, so at width 20 the left brush fills columns
    // 0 to 9 and the right one 10 to 19.
    half.right = client.right / 2;
    FillRect(dc, &half, left);
    half.left = half.right;
    half.right = client.right;
    FillRect(dc, &half, right);
    DeleteObject(left);
    DeleteObject(right);
    EndPaint(window, &paint);
    return 0;
}

TEST_F(GuiSupport, CaptureReadsExactlyThePaintedPixels) {
    WNDCLASSA type{};
    type.lpfnWndProc = twoColours;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "CorvaneTwoColours";
    ASSERT_TRUE(RegisterClassA(&type) != 0);
    // A bare WS_POPUP has no border, so the client area is exactly 20 x 7 pixels.
    HWND window = CreateWindowExA(0, type.lpszClassName, "", WS_POPUP | WS_VISIBLE, 40, 40, 20,
                                  7, nullptr, nullptr, type.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    pumpFor(std::chrono::milliseconds(20));

    const Capture picture = captureClient(window);
    ASSERT_EQ(picture.width, 20);
    ASSERT_EQ(picture.height, 7);
    // The colour's three channels differ, so swapped red and blue would show: RGB(0x12, 0x34,
    // 0x56) is the COLORREF 0x563412 but is captured as 0x123456.
    EXPECT_TRUE(picture.all(0x123456, 0, 0, 10, 7));
    EXPECT_TRUE(picture.all(0xFE0180, 10, 0, 10, 7));
    // Column 20 is the first one past the right edge.
    EXPECT_EQ(picture.at(20, 0), kOutside);
    DestroyWindow(window);
    // A class can be unregistered only when no window of it is left, so the window is destroyed
    // first.
    UnregisterClassA(type.lpszClassName, type.hInstance);
}

TEST_F(GuiSupport, PostedClickAndSpaceBarReachTheButton) {
    DialogTemplate form(20, 20, 120, 60, "clicks");
    form.button(kButtonId, "Press", 10, 10, 50, 14);
    ClickLog log;
    HWND dialog = form.create(clickCounter, reinterpret_cast<LPARAM>(&log));
    ASSERT_NE(dialog, nullptr);
    HWND button = GetDlgItem(dialog, kButtonId);
    SetForegroundWindow(dialog);
    pumpFor(std::chrono::milliseconds(20));

    // The point is relative to the button's client area, not to the dialog.
    leftDown(button, 5, 5);
    leftUp(button, 5, 5);
    EXPECT_TRUE(pumpUntil([&] { return log.clicks == 1; }, std::chrono::seconds(2)));

    // The button clicks when the space bar is released, so both key messages are needed. The log
    // is cumulative, hence 2.
    SetFocus(button);
    keyDown(button, VK_SPACE);
    keyUp(button, VK_SPACE);
    EXPECT_TRUE(pumpUntil([&] { return log.clicks == 2; }, std::chrono::seconds(2)));
    DestroyWindow(dialog);
}

TEST_F(GuiSupport, ObjectCountsSeeOneObjectComeAndGo) {
    // No messages are pumped between a baseline and the counts compared with it, so queued window
    // work cannot shift them.
    const int gdi = gdiObjectCount();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(gdiObjectCount(), gdi + 1);
    DeleteObject(brush);
    EXPECT_EQ(gdiObjectCount(), gdi);

    const int user = userObjectCount();
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(userObjectCount(), user + 1);
    DestroyMenu(menu);
    EXPECT_EQ(userObjectCount(), user);

    const int handles = kernelHandleCount();
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(kernelHandleCount(), handles + 1);
    CloseHandle(event);
    EXPECT_EQ(kernelHandleCount(), handles);
}

// A case run in a child process: one that hangs there is ended at the limit and fails, one
// that fails there fails here, and the case really ran in the child. (The child's own report
// of the planned failure shows in the log.)
bool ranInChild = false;

TEST(ChildProcessCase, OneThatHangsIsEndedAtTheLimitAndFails) {
    EXPECT_NONFATAL_FAILURE(ranInChild = ranInChildProcess(std::chrono::seconds(3)),
                            "did not end within 3000 ms");
    if (!ranInChild) Sleep(60000);  // the child: hangs far past the limit
}

TEST(ChildProcessCase, OneThatFailsInTheChildFailsHere) {
    EXPECT_NONFATAL_FAILURE(ranInChild = ranInChildProcess(std::chrono::seconds(30)),
                            "failed in its child process");
    if (!ranInChild) ADD_FAILURE() << "planned failure in the child";
}

}  // namespace
}  // namespace corvane::gui_test
