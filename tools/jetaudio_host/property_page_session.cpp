/*
 * Runs one property page session from start to end. The plug-in's information record supplies the
 * caption by which the page's window is then found, by polling. Control next either photographs
 * the page or waits for the user, and both ways, like a timeout, meet again at the destroy call. A
 * manager window published only since the start is ended last.
 */
#include "tools/jetaudio_host/property_page_session.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/control_block.h"
#include "host/manager_link.h"
#include "host/manager_window.h"
#include "tools/common/png_writer.h"
#include "tools/common/window_pixels.h"
#include "tools/tray_manager/manager_exit.h"

namespace corvane::jetaudio_host {

namespace {

constexpr DWORD kOpenMilliseconds = 5000;
constexpr DWORD kPaintMilliseconds = 500;
constexpr DWORD kManagerExitMilliseconds = 10000;
constexpr size_t kFullNameOffset = 260;

// The page's frame: a visible top-level dialog of this process captioned with `title`.
HWND findPage(const char* title) {
    HWND window = nullptr;
    // Passing the previous hit resumes the search after it, so a dialog of another process with
    // the same caption is skipped rather than ending the search.
    while ((window = FindWindowExA(nullptr, window, "#32770", title)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

HWND publishedManager(const ControlBlock* block) {
    return block != nullptr ? publishedManagerWindow(*block) : nullptr;
}

void endManager(HWND manager) { tray_manager::exitManager(manager, kManagerExitMilliseconds); }

}  // namespace

int showPropertyPage(JetAudioClient& client, const std::string& screenshot) {
    ManagerLink link;
    link.open(kControlBlockName);
    // Must be asked before the plug-in is created: afterwards a manager it started would look like
    // one that was already running.
    const bool managerWasRunning = publishedManager(link.view()) != nullptr;

    if (!client.create(0)) {
        std::fprintf(stderr, "jetaudio_host: JPluginCreate answered null\n");
        return 1;
    }
    unsigned char info[kInfoRecordSize] = {};
    client.getInfo(info);
    char title[80] = {};
    // Copies 79 of the 80 bytes; the last stays zero, so the title is terminated even if the field
    // fills it.
    std::memcpy(title, info + kFullNameOffset, sizeof title - 1);

    client.togglePropertyPage(0);
    HWND page = nullptr;
    const ULONGLONG start = GetTickCount64();
    while ((page = findPage(title)) == nullptr && GetTickCount64() - start < kOpenMilliseconds) {
        Sleep(20);
    }
    int result = 0;
    if (page == nullptr) {
        std::fprintf(stderr, "jetaudio_host: the property page did not open\n");
        result = 1;
    } else if (!screenshot.empty()) {
        // A visible window may not have painted yet, and the screen is read as it stands.
        Sleep(kPaintMilliseconds);
        // Read from the screen, so the page's own thread is never asked for anything.
        const RgbPicture shown = window_pixels::onScreen(page);
        if (shown.pixels.empty() || !png::writeRgbFile(screenshot, shown)) {
            std::fprintf(stderr, "jetaudio_host: cannot write %s\n", screenshot.c_str());
            result = 1;
        }
    } else {
        std::printf("jetaudio_host: the property page is open; close it to end\n");
        // The wait below has no time limit, and a redirected stdout would hold the line back until
        // exit. Hiding the page ends the wait just as destroying it does.
        std::fflush(stdout);
        while (IsWindow(page) && IsWindowVisible(page)) Sleep(50);
    }
    client.destroy();  // closes a page that is still open

    if (!managerWasRunning) {
        if (const HWND manager = publishedManager(link.view())) endManager(manager);
    }
    return result;
}

}  // namespace corvane::jetaudio_host
