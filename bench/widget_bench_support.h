#pragma once
// What the widget benchmarks of corvane_widget_bench share: the screen they need and the one
// full repaint they time.

#include <windows.h>

#include <benchmark/benchmark.h>

#include "tests/support/gui/screen.h"

namespace corvane {

// False, and the benchmark skipped with the reason, when there is no display to paint on.
inline bool needScreen(benchmark::State& state) {
    if (gui_test::haveScreen()) return true;
    state.SkipWithError(gui_test::kNoScreen);
    return false;
}

// One full repaint of the window per iteration: InvalidateRect and UpdateWindow (the paint
// runs inside), then GdiFlush so that the drawing has been handed on.
inline void repaintEachIteration(benchmark::State& state, HWND window) {
    for (auto _ : state) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        GdiFlush();
    }
}

}  // namespace corvane
