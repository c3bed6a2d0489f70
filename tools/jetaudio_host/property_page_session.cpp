#include "tools/jetaudio_host/property_page_session.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace corvane::jetaudio_host {

namespace {

constexpr DWORD kOpenMilliseconds = 5000;
constexpr size_t kFullNameOffset = 260;

// The page's frame: a visible top-level dialog of this process captioned with `title`.
HWND findPage(const char* title) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", title)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

}  // namespace

int showPropertyPage(JetAudioClient& client) {
    if (!client.create(0)) {
        std::fprintf(stderr, "jetaudio_host: JPluginCreate answered null\n");
        return 1;
    }
    unsigned char info[kInfoRecordSize] = {};
    client.getInfo(info);
    char title[80] = {};
    std::memcpy(title, info + kFullNameOffset, sizeof title - 1);

    client.togglePropertyPage(0);
    HWND page = nullptr;
    const ULONGLONG start = GetTickCount64();
    while ((page = findPage(title)) == nullptr && GetTickCount64() - start < kOpenMilliseconds) {
        Sleep(20);
    }
    if (page == nullptr) {
        std::fprintf(stderr, "jetaudio_host: the property page did not open\n");
        client.destroy();
        return 1;
    }
    std::printf("jetaudio_host: the property page is open; close it to end\n");
    std::fflush(stdout);
    while (IsWindow(page) && IsWindowVisible(page)) Sleep(50);
    client.destroy();
    return 0;
}

}  // namespace corvane::jetaudio_host
