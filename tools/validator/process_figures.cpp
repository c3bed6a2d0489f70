/*
 * Takes one snapshot of the process's resource counts, with the project's own counters and the
 * system's answers side by side.
 */
#include "tools/validator/process_figures.h"

#include <psapi.h>

#include "tests/support/gui/resource_count.h"

namespace corvane::validator {

ProcessFigures takeProcessFigures() {
    ProcessFigures f;
    f.handles = gui_test::kernelHandleCount();
    f.gdiObjects = gui_test::gdiObjectCount();
    f.userObjects = gui_test::userObjectCount();
    f.guiResourcesGdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    f.guiResourcesUser = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // If the query fails, pagefileBytes keeps its initial 0, so a 0 there need not be a
    // measurement.
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        f.pagefileBytes = static_cast<int64_t>(counters.PagefileUsage);
    return f;
}

}  // namespace corvane::validator
