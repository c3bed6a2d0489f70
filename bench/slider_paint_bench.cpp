// Slider repaints in corvane_widget_bench, next to the plain FillRect paint of the same area
// (BM_FillRectPaint at 135 x 20, the editor panel's slider size):
//   BM_SliderPaint          one full repaint of the "Virtual Room" Slider at 0.5, at rest
//                           and hot (the pointer over it: lit rows and the empty part's outline);
//   BM_SliderMoveToPaint    a drag's WM_MOUSEMOVE until the control is repainted: the step,
//                           the cursor put back, quantize, the parent's notification and the
//                           synchronous repaint (RedrawWindow with RDW_UPDATENOW).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/widget_bench_support.h"
#include "resources/panel_scripts.h"
#include "tests/support/gui/dialog_template.h"
#include "tests/support/gui/message_pump.h"
#include "widgets/slider.h"

namespace {

using namespace corvane;

constexpr const char* kVirtualRoom = panel_scripts::kRoom;

struct SliderSheet {
    SliderSheet(int w, int h) {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        gui_test::DialogTemplate form(0, 0, 200, 40, "bench", WS_POPUP | WS_VISIBLE);
        form.button(1, kVirtualRoom, 2, 2, 90, 12);
        dialog = form.create();
        HWND control = GetDlgItem(dialog, 1);
        MoveWindow(control, 0, 0, w, h, FALSE);
        slider.attach(control);
        slider.configure(nullptr);
        slider.position = 0.5;
        slider.quantize();
        gui_test::pumpFor(std::chrono::milliseconds(30));
    }
    ~SliderSheet() {
        ReleaseCapture();
        DestroyWindow(dialog);
    }
    HWND dialog = nullptr;
    Slider slider;
};

void BM_SliderPaint(benchmark::State& state) {
    if (!needScreen(state)) return;
    SliderSheet sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    HWND window = sheet.slider.window();
    if (state.range(2)) SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));  // hot
    repaintEachIteration(state, window);
}

void BM_SliderMoveToPaint(benchmark::State& state) {
    if (!needScreen(state)) return;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SliderSheet sheet(w, h);
    HWND window = sheet.slider.window();
    POINT middle{w / 2, h / 2};
    ClientToScreen(window, &middle);
    SetCursorPos(middle.x, middle.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w / 2, h / 2));
    int direction = 1;  // one pixel right, then back: every message is one step
    for (auto _ : state) {
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w / 2 + direction, h / 2));
        GdiFlush();
        direction = -direction;
    }
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(w / 2, h / 2));
}

BENCHMARK(BM_SliderPaint)->ArgNames({"w", "h", "hot"})->Args({135, 20, 0})->Args({135, 20, 1});
BENCHMARK(BM_SliderMoveToPaint)->ArgNames({"w", "h"})->Args({135, 20});

}  // namespace
