// The property page of the plug-in DLL, loaded and called by slot position as jetAudio does,
// registered with the real tray manager (which this program starts and ends): opening on a
// request and by togglePropertyPage, its size, its caption, the refresh after setParameter,
// and the object's destruction with the page open or still opening. On the test run's
// virtual screen.

#include <windows.h>
#include <mmreg.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/jetaudio/preset_registry.h"
#include "tests/manager/manager_test_support.h"
#include "tests/manager/thread_census.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/tray_manager_environment.h"
#include "tools/common/beside_this_program.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/tray_manager/menu_commands.h"
#include "tools/tray_manager/tray_window.h"

namespace corvane {
namespace {

using jetaudio_host::JetAudioClient;
using test::SharedBlock;
using test::waitUntil;

// Generous: Wine under Xvfb takes up to about 2 s to hide a closing top-level window.
constexpr DWORD kOpenLimit = 3000;
constexpr DWORD kCloseLimit = 8000;

BOOL CALLBACK takeVisibleDialog(HWND window, LPARAM result) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window) &&
        (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// The page's frame: the visible top-level dialog window of the page thread, or null.
HWND frameOf(DWORD pageThread) {
    HWND found = nullptr;
    EnumThreadWindows(pageThread, &takeVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The caption as stored, read without a message to the page thread.
std::string captionOf(HWND window) {
    wchar_t text[600] = {};
    InternalGetWindowText(window, text, 600);
    std::string narrow;
    for (const wchar_t* c = text; *c != 0; ++c) narrow.push_back(static_cast<char>(*c));
    return narrow;
}

WAVEFORMATEX pcmFormat(WORD tag) {
    WAVEFORMATEX format{};
    format.wFormatTag = tag;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 44100 * 4;
    return format;
}

int32_t processBlock(JetAudioClient& client) {
    std::vector<int16_t> samples(2 * 256, 500);
    return client.process(samples.data(), static_cast<int32_t>(samples.size() * 2));
}

// Loads the DLL beside this program and creates the plug-in; its page thread (the one thread
// that construction adds), or 0 on failure.
DWORD createWithPageThread(JetAudioClient& client) {
    std::string error;
    EXPECT_TRUE(client.load(besideThisProgram(kPluginDllName), &error)) << error;
    const std::set<DWORD> before = test::threadsOfThisProcess();
    if (!client.create(0)) return 0;
    const std::vector<DWORD> added = test::newThreads(before, test::threadsOfThisProcess());
    EXPECT_EQ(added.size(), 1u);
    return added.size() == 1 ? added[0] : 0;
}

class PropertyPage : public gui_test::ScreenTest {
protected:
    void SetUp() override {
        gui_test::ScreenTest::SetUp();
        CORVANE_REQUIRE_PRIVATE_REGISTRY();
        ASSERT_TRUE(block);
        pageThread = createWithPageThread(client);
        ASSERT_NE(pageThread, 0u);
        for (int i = 0; i < ControlBlock::kSlotCount; ++i) {
            if (std::strcmp(block->slots[i].name, test::kSlotName) == 0) slot = i;
        }
        ASSERT_GE(slot, 0);
    }

    HWND waitForFrame(DWORD limit = kOpenLimit) {
        HWND frame = nullptr;
        waitUntil([&] { return (frame = frameOf(pageThread)) != nullptr; }, limit);
        return frame;
    }
    bool waitForNoFrame() {
        return waitUntil([&] { return frameOf(pageThread) == nullptr; }, kCloseLimit);
    }

    SharedBlock block;
    JetAudioClient client;
    DWORD pageThread = 0;
    int slot = -1;
};

TEST_F(PropertyPage, OpensForItsOwnSlotFromTheManagersMenuSizedToThePanel) {
    block->pageRequest.store(slot + 1);
    Sleep(350);
    EXPECT_EQ(frameOf(pageThread), nullptr);
    EXPECT_EQ(block->pageRequest.load(), slot + 1);  // left for that slot's instance

    // The manager's menu item for our slot writes the request.
    const ULONGLONG start = GetTickCount64();
    PostMessageA(block.managerWindow(), WM_COMMAND, tray_manager::kOpenPageFirstCommand + slot,
                 0);
    const HWND frame = waitForFrame();
    ASSERT_NE(frame, nullptr);
    std::printf("page opened %llu ms after the menu command\n", GetTickCount64() - start);
    EXPECT_TRUE(waitUntil([&] { return block->pageRequest.load() == -1; }, 1000));
    EXPECT_EQ(captionOf(frame), test::kFullName);

    // The client area is exactly the panel, which fills it.
    RECT area{};
    GetClientRect(frame, &area);
    const HWND panel = GetWindow(frame, GW_CHILD);
    ASSERT_NE(panel, nullptr);
    RECT panelRect{};
    GetWindowRect(panel, &panelRect);
    EXPECT_EQ(area.right, panelRect.right - panelRect.left);
    EXPECT_EQ(area.bottom, panelRect.bottom - panelRect.top);
    std::printf("client area %ld x %ld\n", area.right, area.bottom);

    // A second request while open is not acted on, and is dropped when the page closes.
    block->pageRequest.store(slot);
    Sleep(250);
    EXPECT_EQ(frameOf(pageThread), frame);
    // The caption's close button.
    PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(waitForNoFrame());
    EXPECT_TRUE(waitUntil([&] { return block->pageRequest.load() == -1; }, 1000));
    Sleep(250);
    EXPECT_EQ(frameOf(pageThread), nullptr);

    // A new request opens a fresh page.
    block->pageRequest.store(slot);
    ASSERT_NE(waitForFrame(), nullptr);
    client.destroy();
    EXPECT_EQ(frameOf(pageThread), nullptr);
}

BOOL CALLBACK takeVisibleMenu(HWND window, LPARAM result) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32768") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// What a user does: a click on the manager's notification-area icon brings up its menu (in the
// manager's process), the item of our slot is chosen with the keyboard, and the page opens.
TEST_F(PropertyPage, OpensFromTheManagersRealPopupMenu) {
    const HWND manager = block.managerWindow();
    ASSERT_NE(manager, nullptr);
    const DWORD managerThread = GetWindowThreadProcessId(manager, nullptr);
    PostMessageA(manager, tray_manager::TrayWindow::kIconMessage, 0, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            EnumThreadWindows(managerThread, &takeVisibleMenu, reinterpret_cast<LPARAM>(&menu));
            return menu != nullptr;
        },
        kOpenLimit));
    // The menu loop reads the keys queued for its thread: the first item (our slot, the only
    // one registered) and return.
    PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    const HWND frame = waitForFrame();
    if (!frame) {
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);  // never leave the manager in its menu
        FAIL() << "no page after choosing the slot's menu item";
    }
    EXPECT_EQ(captionOf(frame), test::kFullName);
    EXPECT_TRUE(waitUntil([&] { return block->pageRequest.load() == -1; }, 1000));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(menu); }, kCloseLimit));
}

TEST_F(PropertyPage, ToggleOpensThenCloses) {
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(client.togglePropertyPage(0), 0);
    const HWND frame = waitForFrame();
    ASSERT_NE(frame, nullptr);
    std::printf("toggle: open after %llu ms\n", GetTickCount64() - start);
    start = GetTickCount64();
    EXPECT_EQ(client.togglePropertyPage(0), 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(frame); }, kCloseLimit));
    std::printf("toggle: closed after %llu ms\n", GetTickCount64() - start);
}

TEST_F(PropertyPage, CaptionFollowsWhetherAudioReachesTheEffect) {
    client.togglePropertyPage(0);
    const HWND frame = waitForFrame();
    ASSERT_NE(frame, nullptr);
    const std::string inactive = std::string(test::kFullName) + " (inactive)";

    const WAVEFORMATEX floats = pcmFormat(WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(client.setFormat(&floats), 0);
    EXPECT_EQ(processBlock(client), 0);
    EXPECT_TRUE(waitUntil([&] { return captionOf(frame) == inactive; }, 2000))
        << captionOf(frame);

    const WAVEFORMATEX pcm = pcmFormat(WAVE_FORMAT_PCM);
    EXPECT_EQ(client.setFormat(&pcm), 1);
    EXPECT_GT(processBlock(client), 0);
    EXPECT_TRUE(waitUntil([&] { return captionOf(frame) == test::kFullName; }, 2000))
        << captionOf(frame);
}

// Counts the refresh requests that reach the frame on the page thread.
std::atomic<int> refreshesSeen{0};
LRESULT CALLBACK countRefreshes(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_APP + 2) {
        refreshesSeen.fetch_add(1);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PropertyPage, SetParameterTheEffectKnowsRefreshesTheOpenPanel) {
    client.togglePropertyPage(0);
    ASSERT_NE(waitForFrame(), nullptr);
    const HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, &countRefreshes, nullptr, pageThread);
    ASSERT_NE(hook, nullptr);
    refreshesSeen.store(0);
    EXPECT_EQ(client.setParameter(7, 1), 1);  // a number the effect does not know
    Sleep(300);
    EXPECT_EQ(refreshesSeen.load(), 0);
    EXPECT_EQ(client.setParameter(200, 1), 1);
    EXPECT_TRUE(waitUntil([] { return refreshesSeen.load() == 1; }, 2000));
    UnhookWindowsHookEx(hook);
}

// The page's keyboard focus, read without a message to the page thread.
HWND focusOf(DWORD pageThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(pageThread, &info) ? info.hwndFocus : nullptr;
}

// The page's own dialog navigation walks into the panel (a control parent) and round its three
// controls with Tab; the keys are posted to the page thread as the keyboard would queue them.
TEST_F(PropertyPage, TabWalksThePanelsControlsInThePage) {
    client.togglePropertyPage(0);
    const HWND frame = waitForFrame();
    ASSERT_NE(frame, nullptr);
    const HWND panel = FindWindowExA(frame, nullptr, "#32770", nullptr);
    ASSERT_NE(panel, nullptr);
    const HWND order[] = {GetDlgItem(panel, 1000), GetDlgItem(panel, 1001),
                          GetDlgItem(panel, 1002), GetDlgItem(panel, 1000)};
    ASSERT_TRUE(waitUntil([&] { return focusOf(pageThread) == order[0]; }, kOpenLimit))
        << "the first control has the focus when the page opens";
    for (std::size_t i = 1; i < std::size(order); ++i) {
        const HWND from = focusOf(pageThread);
        PostMessageA(from, WM_KEYDOWN, VK_TAB, 1);
        PostMessageA(from, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001u));
        EXPECT_TRUE(waitUntil([&] { return focusOf(pageThread) == order[i]; }, 2000)) << i;
    }
    client.togglePropertyPage(0);
    EXPECT_TRUE(waitForNoFrame());
}

TEST_F(PropertyPage, DestroyWithThePageOpenClosesItAndEndsThePageThread) {
    test::deletePresetKey();
    client.togglePropertyPage(0);
    const HWND frame = waitForFrame();
    ASSERT_NE(frame, nullptr);
    const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, pageThread);
    const ULONGLONG start = GetTickCount64();
    client.destroy();
    std::printf("destroy with the page open took %llu ms\n", GetTickCount64() - start);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(block->slots[slot].name[0], '\0');
    EXPECT_TRUE(test::readPresetValue().has_value());
}

// Holds the page thread when it takes a WM_CLOSE, until the test lets it go: a page thread
// that does not end.
HANDLE letCloseGo = nullptr;
LRESULT CALLBACK holdClose(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_CLOSE) {
        WaitForSingleObject(letCloseGo, 60000);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PropertyPage, DestroyGivesUpOnAPageThreadThatDoesNotEndAndLeavesItTheObject) {
    client.togglePropertyPage(0);
    ASSERT_NE(waitForFrame(), nullptr);
    letCloseGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, &holdClose, nullptr, pageThread);
    ASSERT_NE(hook, nullptr);
    const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, pageThread);
    const ULONGLONG start = GetTickCount64();
    client.destroy();
    const ULONGLONG took = GetTickCount64() - start;
    std::printf("destroy gave up after %llu ms\n", took);
    EXPECT_GE(took, 9000u);
    EXPECT_LT(took, 20000u);
    EXPECT_EQ(block->slots[slot].name[0], '\0');
    // Still running, on an object that was not freed under it; let go, it ends by itself.
    EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD{WAIT_TIMEOUT});
    SetEvent(letCloseGo);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    UnhookWindowsHookEx(hook);
    CloseHandle(thread);
    CloseHandle(letCloseGo);
}

// Destroys the object from another thread as soon as the page's frame is being created, and
// holds the creation until destroy is waiting: the page is still opening when it is told to
// stop.
JetAudioClient* clientToDestroy = nullptr;
std::thread destroyer;
std::atomic<bool> destroyed{false};
std::atomic<bool> destroyStarted{false};
LRESULT CALLBACK destroyWhileOpening(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && !destroyStarted.load()) {
        const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if ((create->style & WS_CHILD) == 0 && create->lpszClass == MAKEINTATOM(32770)) {
            destroyStarted.store(true);
            destroyer = std::thread([] {
                clientToDestroy->destroy();
                destroyed.store(true);
            });
            Sleep(300);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PropertyPage, DestroyWhileThePageIsOpeningEndsItWithinABound) {
    const HHOOK hook = SetWindowsHookExA(WH_CBT, &destroyWhileOpening, nullptr, pageThread);
    ASSERT_NE(hook, nullptr);
    clientToDestroy = &client;
    const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, pageThread);
    const ULONGLONG start = GetTickCount64();
    client.togglePropertyPage(0);
    EXPECT_TRUE(waitUntil([] { return destroyed.load(); }, 15000));
    std::printf("destroy while opening took %llu ms from the request\n",
                GetTickCount64() - start);
    ASSERT_TRUE(destroyStarted.load());
    if (!destroyed.load()) {
        // The destroying thread is stuck: it must not run on into the cases after this one,
        // so the program ends here (its manager first).
        ADD_FAILURE() << "destroy did not return within 15 s; the test program ends here";
        test::TrayManagerEnvironment::process().stop();
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);
    }
    if (destroyer.joinable()) destroyer.join();
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(frameOf(pageThread), nullptr);
    UnhookWindowsHookEx(hook);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The host stand-in's --page, as the README has users try it: the page opens, and closing it
// ends the program.
TEST(HostStandInPage, OpensThePageAndEndsWhenItIsClosed) {
    ASSERT_TRUE(gui_test::haveScreen()) << gui_test::kNoScreen;
    const std::string program = besideThisProgram("jetaudio_host.exe");
    std::string line = "\"" + program + "\" --page";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    CloseHandle(started.hThread);
    HWND page = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
            page = FindWindowExA(nullptr, nullptr, "#32770", test::kFullName);
            return page != nullptr && IsWindowVisible(page);
        },
        kOpenLimit + 5000));
    // The stand-in looks for its page every 20 ms: it must have seen it before it closes.
    Sleep(1000);
    if (page != nullptr) PostMessageA(page, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(started.hProcess, 15000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(started.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The object's end with its page open, seen from a test double of the manager that stands in
// for the real one meanwhile: the preset is saved, the slot's name cleared, the page closed and
// the page thread ended, in that order, and only then comes CMD_RELEASE_SLOT with the
// manager's own window as lParam.
TEST(LeavingWithThePageOpen, SavesClearsClosesEndsThenReleases) {
    ASSERT_TRUE(gui_test::haveScreen()) << gui_test::kNoScreen;
    CORVANE_REQUIRE_PRIVATE_REGISTRY();
    SharedBlock block;
    ASSERT_TRUE(block);
    struct RestoreManager {
        ControlBlock& block;
        const uint32_t window = block.managerWindow.load();
        ~RestoreManager() { block.managerWindow.store(window); }
    } restore{*block};
    constexpr int kSlot = 9;
    test::FakeManager manager(*block, kSlot);
    test::deletePresetKey();

    JetAudioClient client;
    const DWORD pageThreadId = createWithPageThread(client);
    ASSERT_NE(pageThreadId, 0u);
    const HANDLE pageThread = OpenThread(SYNCHRONIZE, FALSE, pageThreadId);
    ASSERT_STREQ(block->slots[kSlot].name, test::kSlotName);
    client.togglePropertyPage(0);
    HWND frame = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (frame = frameOf(pageThreadId)) != nullptr; }, kOpenLimit));

    // Rounds of a watcher at which each step was first seen. Within a round the later steps
    // are looked at first, so steps taken in order can never be seen out of order.
    enum Step { kPresetSaved, kNameCleared, kPageClosed, kThreadEnded, kSteps };
    std::atomic<int> seenAt[kSteps];
    for (auto& round : seenAt) round.store(-1);
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        for (int round = 0; !stop.load() && seenAt[kThreadEnded].load() < 0; ++round) {
            bool seen[kSteps] = {};
            seen[kThreadEnded] = WaitForSingleObject(pageThread, 0) == WAIT_OBJECT_0;
            seen[kPageClosed] = !IsWindow(frame);
            seen[kNameCleared] = block->slots[kSlot].name[0] == '\0';
            seen[kPresetSaved] = test::readPresetValue().has_value();
            for (int step = 0; step < kSteps; ++step) {
                if (seen[step] && seenAt[step].load() < 0) seenAt[step].store(round);
            }
        }
    });
    bool allDoneAtRelease = false;
    LPARAM releaseArgument = 0;
    manager.onCommand = [&](const test::FakeManager::Command& command) {
        if (command.code != CMD_RELEASE_SLOT) return;
        releaseArgument = command.argument;
        allDoneAtRelease = test::readPresetValue().has_value() &&
                           block->slots[kSlot].name[0] == '\0' && !IsWindow(frame) &&
                           WaitForSingleObject(pageThread, 0) == WAIT_OBJECT_0;
    };
    client.destroy();
    stop.store(true);
    watcher.join();
    CloseHandle(pageThread);

    for (int step = 0; step < kSteps; ++step) EXPECT_GE(seenAt[step].load(), 0) << step;
    for (int step = 1; step < kSteps; ++step) {
        EXPECT_LE(seenAt[step - 1].load(), seenAt[step].load()) << step;
    }
    EXPECT_TRUE(allDoneAtRelease);
    EXPECT_EQ(releaseArgument, reinterpret_cast<LPARAM>(manager.handle()));
    EXPECT_EQ(manager.commands().back().code, WPARAM{CMD_RELEASE_SLOT});
    EXPECT_STREQ(block->slots[kSlot].name + 1, test::kSlotName + 1);
}

}  // namespace
}  // namespace corvane
