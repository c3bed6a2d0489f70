// panel_viewer: shows the Corvane Headphones editor panel the way a VESK host does. It loads
// corvane_headphones.dll (from its own folder), asks get_vesk for the factory, makes the effect
// and the editor through their table slots, and opens the panel in a top-level window of its
// own whose client area is the size getWidth and getHeight report.
//
//     panel_viewer [--room V] [--gain V] [--bypass] [--focus CONTROL]
//                  [--screenshot FILE.png | --timing]
//
// Runs under Wine on an X display (xvfb-run -a for a virtual one).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raw_slots.h"
#include "tools/common/beside_this_program.h"
#include "tools/common/png_writer.h"
#include "tools/common/window_pixels.h"

namespace {

namespace es = vesk_host::effect_slot;
namespace ed = vesk_host::editor_slot;
namespace fs = vesk_host::factory_slot;
using vesk_host::callSlot;

constexpr const char* kUsage =
    "usage: panel_viewer [--room V] [--gain V] [--bypass] [--focus CONTROL]\n"
    "                    [--screenshot FILE.png | --timing]\n"
    "\n"
    "Opens the Corvane Headphones editor panel in a window of its own, through get_vesk and\n"
    "the editor's slots, as a VESK host does. Close the window to quit.\n"
    "\n"
    "  --room V             \"Virtual room\" before the panel opens, 0 to 1 (default 0.3)\n"
    "  --gain V             \"Output gain\" before the panel opens, 0 to 2 (default 1)\n"
    "  --bypass             switch the effect to bypass before the panel opens\n"
    "  --focus CONTROL      open as a keyboard user sees it: the focus on CONTROL (room, gain\n"
    "                       or bypass) with its focus cue shown; without it the first control\n"
    "                       has the focus and the cues are hidden, as for a mouse user\n"
    "  --screenshot FILE    write the panel as shown to FILE (PNG) and exit\n"
    "  --timing             print how long opening the panel and measuring it take, and exit\n"
    "  --help               this text\n";

struct Options {
    bool hasRoom = false, hasGain = false, bypass = false, timing = false;
    float room = 0, gain = 0;
    int focusItem = 0;  // the control's item id; 0: the first control, cues hidden
    std::string screenshot;
};

// The panel's controls by the names --focus takes (their dialog item ids).
struct NamedControl {
    const char* name;
    int item;
};
constexpr NamedControl kControls[] = {{"room", 1000}, {"gain", 1001}, {"bypass", 1002}};

// Accepts the text only if all of it is a number within the range, so "0.3x" and an empty string
// are refused. The range test is written as a negated "inside", which also turns away NaN, for
// which both comparisons are false. On failure out keeps its old value.
bool parseNumber(const char* text, float low, float high, float& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= low && v <= high)) return false;
    out = static_cast<float>(v);
    return true;
}

// 0: run; 1: done (help shown); 2: bad arguments (message shown).
int parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "panel_viewer: %s needs %s\n", a.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (a == "--room" || a == "--gain") {
            const bool room = a == "--room";
            const char* v = value("a number");
            if (!v) return 2;
            if (!parseNumber(v, 0.0f, room ? 1.0f : 2.0f, room ? o.room : o.gain)) {
                std::fprintf(stderr, "panel_viewer: %s wants a number from 0 to %s, not \"%s\"\n",
                             a.c_str(), room ? "1" : "2", v);
                return 2;
            }
            (room ? o.hasRoom : o.hasGain) = true;
        } else if (a == "--bypass") {
            o.bypass = true;
        } else if (a == "--focus") {
            const char* v = value("a control: room, gain or bypass");
            if (!v) return 2;
            for (const NamedControl& c : kControls)
                if (std::strcmp(v, c.name) == 0) o.focusItem = c.item;
            if (o.focusItem == 0) {
                std::fprintf(stderr, "panel_viewer: --focus wants room, gain or bypass, not \"%s\"\n",
                             v);
                return 2;
            }
        } else if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return 2;
            o.screenshot = v;
        } else if (a == "--timing") {
            o.timing = true;
        } else {
            std::fprintf(stderr, "panel_viewer: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (o.timing && !o.screenshot.empty()) {
        std::fputs("panel_viewer: --timing and --screenshot do not go together\n", stderr);
        return 2;
    }
    return 0;
}

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // Only top-level windows hear of these: the panel and its controls repaint with them.
        if (HWND panel = GetWindow(window, GW_CHILD)) SendMessageA(panel, message, wParam, lParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// There is no sizing border or maximize box, so the user cannot pull the client area away from the
// panel's size. WS_CLIPCHILDREN keeps the frame's background from being painted over the panel.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                              WS_CLIPCHILDREN;

// A top-level window whose client area is width x height.
HWND createFrame(const char* title, int width, int height) {
    // The static initialiser registers the class once per process. runTiming calls createFrame
    // repeatedly, and registering the same name again would fail.
    static const ATOM type = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = frameProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = "CorvanePanelViewer";
        return RegisterClassA(&c);
    }();
    if (!type) return nullptr;
    RECT r{0, 0, width, height};
    // Grows the rectangle outwards by the caption and borders, so left and top turn negative and
    // the differences below give the outer size.
    AdjustWindowRect(&r, kFrameStyle, FALSE);
    return CreateWindowExA(0, "CorvanePanelViewer", title, kFrameStyle, 40, 40,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

BOOL CALLBACK tellKeyboardCues(HWND control, LPARAM change) {
    SendMessageA(control, WM_UPDATEUISTATE, static_cast<WPARAM>(change), 0);
    return TRUE;
}

// Handles every message already queued, dialog navigation included.
void pumpPending(HWND panel) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (panel && IsDialogMessageA(GetParent(panel), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Owns the loaded DLL together with the factory and the effect made from it. The pointers handed
// out are borrowed: whatever uses them, an editor included, has to be finished before this object
// goes out of scope.
class Plugin {
public:
    bool load() {
        const std::string path = corvane::besideThisProgram(corvane::kPluginDllName);
        dll_ = LoadLibraryA(path.c_str());
        if (!dll_) {
            std::fprintf(stderr, "panel_viewer: cannot load %s (error %lu)\n", path.c_str(),
                         GetLastError());
            return false;
        }
        // GetProcAddress returns a generic function pointer; going through void* avoids a compiler
        // warning about casting between unlike function types.
        auto getVesk = reinterpret_cast<vesk_host::GetVeskFunction>(
            reinterpret_cast<void*>(GetProcAddress(dll_, "get_vesk")));
        // Each step runs only if the one before gave something, so the single test of effect_
        // covers a missing export, a null factory and a null effect. What was obtained before a
        // failure is released by the destructor.
        factory_ = getVesk ? getVesk(0) : nullptr;
        effect_ = factory_ ? callSlot<void*>(factory_, fs::createEffect) : nullptr;
        if (!effect_) {
            std::fputs("panel_viewer: the plug-in gave no factory or effect\n", stderr);
            return false;
        }
        return true;
    }
    // Undoes load in reverse. The DLL goes last because the code behind both destroy slots lives
    // in it.
    ~Plugin() {
        if (effect_) callSlot<void*>(effect_, es::destroy, int32_t{1});
        if (factory_) callSlot<void*>(factory_, fs::destroy, int32_t{1});
        if (dll_) FreeLibrary(dll_);
    }
    void* factory() const { return factory_; }
    void* effect() const { return effect_; }

private:
    HMODULE dll_ = nullptr;
    void* factory_ = nullptr;
    void* effect_ = nullptr;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Opening as a host does it, timed: createEditor, attachEffect, createPanel with the natural
// size, and the first paint of the whole window finished (UpdateWindow paints synchronously);
// then getWidth + getHeight alone. Rounds after the first show the warm figures.
int runTiming(Plugin& plugin) {
    constexpr int kRounds = 20;
    std::vector<double> open, measure;
    for (int round = 0; round < kRounds; ++round) {
        // The frame is created, shown and pumped before the clock starts, so its own cost stays
        // out of the figures.
        HWND frame = createFrame("timing", 396, 244);
        ShowWindow(frame, SW_SHOWNORMAL);
        pumpPending(nullptr);

        auto start = std::chrono::steady_clock::now();
        void* editor = callSlot<void*>(plugin.factory(), fs::createEditor);
        callSlot<int32_t>(editor, ed::attachEffect, plugin.effect());
        callSlot<int32_t>(editor, ed::createPanel, frame, int32_t{0}, int32_t{0}, int32_t{0},
                          int32_t{0});
        // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN takes in the panel, so
        // the time includes the drawing and not just the request for it.
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        open.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        const int32_t w = callSlot<int32_t>(editor, ed::getWidth);
        const int32_t h = callSlot<int32_t>(editor, ed::getHeight);
        measure.push_back(millisecondsSince(start));
        if (round == 0) std::printf("panel size: %d x %d\n", w, h);

        pumpPending(nullptr);
        // The frame goes before the editor, the same order main uses. Destroying it posts WM_QUIT
        // through frameProc, and the pump at the end of the round clears that from the queue.
        DestroyWindow(frame);
        callSlot<void*>(editor, ed::destroy, int32_t{1});
        pumpPending(nullptr);
    }
    // Takes the list by value, so sorting leaves the caller's order alone. The first round is
    // saved before the sort; with 20 rounds the median is element 10, the upper of the two middle
    // values.
    const auto report = [](const char* what, std::vector<double> v) {
        const double first = v.front();
        std::sort(v.begin(), v.end());
        std::printf("%s: first %.2f ms, median %.2f ms, best %.2f ms (%zu rounds)\n", what,
                    first, v[v.size() / 2], v.front(), v.size());
    };
    report("createEditor -> createPanel -> first paint finished", open);
    report("getWidth + getHeight", measure);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = parseOptions(argc, argv, options); status != 0) {
        return status == 1 ? 0 : 2;
    }

    // A screen reader reaches the panel's controls through COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Plugin plugin;
    if (!plugin.load()) return 1;
    if (options.hasRoom) callSlot<void>(plugin.effect(), es::setParameterValue, 0, options.room);
    if (options.hasGain) callSlot<void>(plugin.effect(), es::setParameterValue, 1, options.gain);
    if (options.bypass) callSlot<int32_t>(plugin.effect(), es::setBypass, int32_t{1});

    if (options.timing) return runTiming(plugin);

    void* editor = callSlot<void*>(plugin.factory(), fs::createEditor);
    if (!editor) {
        std::fputs("panel_viewer: the plug-in has no editor\n", stderr);
        return 1;
    }
    callSlot<int32_t>(editor, ed::attachEffect, plugin.effect());
    const int32_t width = callSlot<int32_t>(editor, ed::getWidth);
    const int32_t height = callSlot<int32_t>(editor, ed::getHeight);
    const char* title = callSlot<const char*>(editor, ed::getTitle);
    HWND frame = createFrame(title ? title : "", width, height);
    if (!frame) {
        std::fputs("panel_viewer: cannot create a window\n", stderr);
        callSlot<void*>(editor, ed::destroy, int32_t{1});
        return 1;
    }
    callSlot<int32_t>(editor, ed::createPanel, frame, int32_t{0}, int32_t{0}, width, height);
    HWND panel = GetWindow(frame, GW_CHILD);
    ShowWindow(frame, SW_SHOWNORMAL);
    SetForegroundWindow(frame);
    // The keyboard focus on the panel's first control, as a dialog starts, whatever window
    // was active before, and the pointer away from the panel (a widget under it would show
    // its hover look): the same picture on every run. The focus cues hidden, as Windows
    // hides them until the keyboard is used; --focus shows them, as a Tab press would.
    if (panel) {
        const bool keyboard = options.focusItem != 0;
        SetFocus(keyboard ? GetDlgItem(panel, options.focusItem)
                          : GetNextDlgTabItem(panel, nullptr, FALSE));
        // Told to every control, as Windows hands a frame's change down (Wine does not).
        EnumChildWindows(frame, tellKeyboardCues,
                         static_cast<LPARAM>(MAKEWPARAM(keyboard ? UIS_CLEAR : UIS_SET,
                                                        UISF_HIDEFOCUS)));
    }
    if (!options.screenshot.empty()) {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    UpdateWindow(frame);

    int status = 0;
    if (!options.screenshot.empty()) {
        // Let everything queued (posted repaints included) run before the picture is taken.
        for (int i = 0; i < 10; ++i) {
            pumpPending(panel);
            Sleep(10);
        }
        UpdateWindow(frame);
        const corvane::RgbPicture shown =
            panel ? corvane::window_pixels::clientArea(panel) : corvane::RgbPicture{};
        if (shown.pixels.empty()) {
            std::fputs("panel_viewer: the panel could not be read back (no X display?)\n",
                       stderr);
            status = 1;
        } else if (!corvane::png::writeRgbFile(options.screenshot, shown)) {
            std::fprintf(stderr, "panel_viewer: cannot write %s: %s\n",
                         options.screenshot.c_str(), std::strerror(errno));
            status = 1;
        } else {
            std::printf("panel_viewer: wrote %s (%d x %d)\n", options.screenshot.c_str(),
                        shown.width, shown.height);
        }
        DestroyWindow(frame);
    } else {
        MSG msg;
        // The frame's dialog navigation walks into the panel, a control parent, as a host's does.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (IsDialogMessageA(frame, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    pumpPending(nullptr);
    callSlot<void*>(editor, ed::destroy, int32_t{1});
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}
