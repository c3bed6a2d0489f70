// veduvuvu: the tray manager of the plug-in's jetAudio property pages. It creates or opens the
// shared control block "VESK_CTL", publishes its command window there, hands out the blocks'
// slots to the plug-in objects of every player process of the user, and lists them in the
// menu of a notification-area icon: choosing one opens its property page. A second start
// finds the running manager and ends at once.

#include <windows.h>

#include <cstdio>
#include <string>

#include "host/control_block.h"
#include "host/manager_link.h"
#include "host/manager_window.h"
#include "tools/tray_manager/manager_exit.h"
#include "tools/tray_manager/tray_window.h"

namespace {

using namespace corvane;
using namespace corvane::tray_manager;

constexpr DWORD kExitWaitMilliseconds = 10000;

constexpr const char* kHelp =
    "usage: veduvuvu [--exit | --help]\n"
    "\n"
    "The tray manager of the Corvane Headphones plug-in. jetAudio's plug-in objects start it\n"
    "and register with it; its notification-area icon lists them, and choosing one opens\n"
    "that plug-in's property page. Exit in the icon's menu ends it. Started while a manager\n"
    "runs, it ends at once.\n"
    "\n"
    "  --exit   end the running manager (waits up to 10 s for it) and start none\n"
    "  --help   show this text\n"
    "\n"
    "Exit status: 0 done, 1 the shared block or the window could not be made (or --exit\n"
    "found a manager that did not end), 2 wrong usage.\n";

// A GUI program has no console of its own; text goes to the console of the program that
// started it, if there is one.
void printText(std::FILE* stream, const char* text) {
    const DWORD which = stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    const HANDLE handle = GetStdHandle(which);
    if ((handle == nullptr || handle == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stream);
    }
    std::fputs(text, stream);
    std::fflush(stream);
}

int endRunningManager(const ControlBlock& block) {
    const HWND window = publishedManagerWindow(block);
    if (!isOurTrayManager(window)) return 0;  // none of ours runs
    const bool ended = exitManager(window, kExitWaitMilliseconds);
    if (!ended) printText(stderr, "veduvuvu: the running manager did not end\n");
    return ended ? 0 : 1;
}

// The single-instance lock, owned for the whole time this manager serves. Ownership, not the
// mutex's existence, decides: plug-ins open the mutex to see whether a manager is about, and
// such a look must not turn a starting manager away. An abandoned lock (a manager that
// crashed) is taken over.
class InstanceLock {
public:
    InstanceLock() : mutex(CreateMutexA(nullptr, FALSE, kTrayManagerLockName)) {
        // Without a mutex (the name taken by an object of another kind) there is nothing to
        // settle a race with; the published window still keeps a second manager away.
        const DWORD taken = mutex != nullptr ? WaitForSingleObject(mutex, 0) : WAIT_OBJECT_0;
        owned = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
    }
    ~InstanceLock() {
        if (owned && mutex != nullptr) ReleaseMutex(mutex);
        if (mutex != nullptr) CloseHandle(mutex);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another manager owns it.
    bool owned = false;

private:
    HANDLE mutex;
};

int serve(ControlBlock& block) {
    // One manager per user session: the lock settles two starts at the same moment, the
    // published window a manager that is not this program (it may lack the lock).
    const InstanceLock lock;
    if (!lock.owned) return 0;
    if (publishedManagerWindow(block) != nullptr) return 0;

    // The window is withdrawn (TrayWindow::exit) before the lock is let go, so a plug-in that
    // finds neither knows no manager is about.
    TrayWindow tray(block);
    if (!tray.create(GetModuleHandleA(nullptr))) {
        printText(stderr, "veduvuvu: cannot create the manager's window\n");
        return 1;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool exitRunning = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            printText(stdout, kHelp);
            return 0;
        }
        if (arg == "--exit") {
            exitRunning = true;
            continue;
        }
        printText(stderr, ("veduvuvu: unknown argument " + arg + "\n\n").c_str());
        printText(stderr, kHelp);
        return 2;
    }

    ManagerLink link;
    if (!link.open(kControlBlockName)) {
        printText(stderr, "veduvuvu: cannot open the shared block VESK_CTL\n");
        return 1;
    }
    return exitRunning ? endRunningManager(*link.view()) : serve(*link.view());
}
