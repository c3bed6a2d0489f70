// corvane_widget_bench (Windows build, run under Wine on an X display by scripts/bench.sh):
// the cost of one full repaint of a Push and of a Check — InvalidateRect and UpdateWindow,
// that is BeginPaint, a buffered Canvas, the face, frame and title, present, EndPaint — next
// to the same paint cycle of a window that only fills its client area with FillRect, and to
// a bare FillRect of that area. Sizes: the editor panel's bypass Check (60 x 16 pixels) and
// its sliders (135 x 20).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/widget_bench_support.h"
#include "resources/panel_scripts.h"
#include "tests/support/gui/dialog_template.h"
#include "tests/support/gui/message_pump.h"
#include "tests/support/gui/screen.h"
#include "widgets/check.h"
#include "widgets/push.h"

namespace {

using namespace corvane;

constexpr const char* kBypass = panel_scripts::kBypass;

LRESULT CALLBACK fillOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EndPaint(window, &paint);
    return 0;
}

// One dialog with a Push, a Check and a plain filling window, each resized to w x h pixels.
struct Sheet {
    Sheet(int w, int h) {
        gui_test::DialogTemplate form(0, 0, 200, 60, "bench", WS_POPUP | WS_VISIBLE);
        form.button(1, "title 'Push'", 2, 2, 40, 10).button(2, kBypass, 2, 20, 40, 10);
        dialog = form.create();
        WNDCLASSA type{};
        type.lpfnWndProc = fillOnly;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "CorvaneFillOnly";
        RegisterClassA(&type);
        plain = CreateWindowExA(0, type.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, w, h,
                                dialog, nullptr, type.hInstance, nullptr);
        push.attach(GetDlgItem(dialog, 1));
        push.configure(nullptr);
        check.attach(GetDlgItem(dialog, 2));
        check.configure(nullptr);
        MoveWindow(GetDlgItem(dialog, 1), 0, h + 4, w, h, FALSE);
        MoveWindow(GetDlgItem(dialog, 2), 0, 2 * h + 8, w, h, FALSE);
        MoveWindow(plain, 0, 0, w, h, FALSE);
        InvalidateRect(dialog, nullptr, TRUE);
        gui_test::pumpFor(std::chrono::milliseconds(30));
    }
    ~Sheet() { DestroyWindow(dialog); }

    HWND dialog = nullptr;
    HWND plain = nullptr;
    Push push;
    Check check;
};

void BM_PushPaint(benchmark::State& state) {
    if (!needScreen(state)) return;
    Sheet sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    repaintEachIteration(state, sheet.push.window());
}

void BM_CheckPaint(benchmark::State& state) {
    if (!needScreen(state)) return;
    Sheet sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SendMessageA(sheet.check.window(), BM_SETCHECK, 1, 0);  // with the lit box
    repaintEachIteration(state, sheet.check.window());
}

void BM_FillRectPaint(benchmark::State& state) {
    if (!needScreen(state)) return;
    Sheet sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    repaintEachIteration(state, sheet.plain);
}

void BM_FillRect(benchmark::State& state) {
    if (!needScreen(state)) return;
    Sheet sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    HDC dc = GetDC(sheet.plain);
    const RECT area{0, 0, static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1))};
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    for (auto _ : state) {
        FillRect(dc, &area, brush);
        GdiFlush();
    }
    ReleaseDC(sheet.plain, dc);
}

// The Push's drawing alone, on a Canvas over a memory DC: what the widget adds to the paint
// cycle, without BeginPaint, EndPaint and the window surface reaching the screen.
void BM_PushDrawingOffscreen(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(target, bitmap);
    const RECT rect{0, 0, w, h};
    for (auto _ : state) {
        Canvas canvas(target, &rect, true);
        canvas.setColor(0xA0A1A5);
        canvas.fillRect(1, 1, w - 2, h - 2);
        canvas.setColor(0x6F7073);
        canvas.hline(1, h - 2, w - 2);
        canvas.vline(w - 2, 1, h - 2);
        canvas.setColor(0xBCBDC0);
        canvas.hline(1, 1, w - 2);
        canvas.vline(1, 1, h - 2);
        canvas.setColor(0xADAEB3);
        canvas.frameRect(0, 0, w, h);
        canvas.setFont(kWidgetFont.size, kWidgetFont.face);
        canvas.setColor(0xFFFFFF);
        canvas.drawText(3, 0, "Push");
        canvas.present();
        GdiFlush();
    }
    SelectObject(target, previous);
    DeleteObject(bitmap);
    DeleteDC(target);
}

BENCHMARK(BM_PushPaint)->ArgNames({"w", "h"})->Args({60, 16})->Args({135, 20});
BENCHMARK(BM_CheckPaint)->ArgNames({"w", "h"})->Args({60, 16})->Args({135, 20});
BENCHMARK(BM_FillRectPaint)->ArgNames({"w", "h"})->Args({60, 16})->Args({135, 20});
BENCHMARK(BM_PushDrawingOffscreen)->ArgNames({"w", "h"})->Args({60, 16})->Args({135, 20});
BENCHMARK(BM_FillRect)->ArgNames({"w", "h"})->Args({60, 16})->Args({135, 20});

}  // namespace
