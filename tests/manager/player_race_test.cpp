// Players that start together on a cold start (no tray manager runs): each player process
// creates a plug-in object through the DLL, each object starts veduvuvu.exe, all of those
// managers but one end at once on the single-instance lock, and every player must still end
// up registered with the one that stays, without the "Cannot connect" box. And players that
// start while a manager is shutting down must end up with a new manager.
//
// The players are manager_racing_player processes. Every wait is bounded; a player or manager
// that is left over when a case ends is ended by the case.

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/control_block.h"
#include "host/tray_manager_start.h"
#include "tests/jetaudio/preset_registry.h"
#include "tests/manager/manager_test_support.h"
#include "tools/common/beside_this_program.h"
#include "tools/common/tray_manager_process.h"
#include "tools/tray_manager/menu_commands.h"

namespace corvane {
namespace {

using test::MessageBoxWatcher;
using test::SharedBlock;
using test::waitUntil;

constexpr DWORD kReadyMilliseconds = 30000;
// The plug-in waits at most 5 s for a manager; this is well past it.
constexpr DWORD kRegisteredMilliseconds = 20000;
constexpr DWORD kEndMilliseconds = 15000;

// The veduvuvu.exe processes that run now, whoever started them.
std::vector<DWORD> managerProcesses() {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (_stricmp(entry.szExeFile, kTrayManagerProgram) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

int namedSlots(const ControlBlock& block) {
    int named = 0;
    for (const ControlBlock::Slot& slot : block.slots) {
        if (std::strcmp(slot.name, test::kSlotName) == 0) ++named;
    }
    return named;
}

// Ends every manager: the published one through its Exit command, any other by force. True
// when the published one ended by itself and nothing else was left to end.
bool endAllManagers(const SharedBlock& block) {
    bool clean = true;
    if (const HWND window = block.managerWindow(); window != nullptr && IsWindow(window)) {
        PostMessageA(window, WM_COMMAND, tray_manager::kExitCommand, 0);
    }
    if (!waitUntil([] { return managerProcesses().empty(); }, kEndMilliseconds)) {
        clean = false;
        for (const DWORD id : managerProcesses()) {
            if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, kEndMilliseconds);
                CloseHandle(process);
            }
        }
    }
    return waitUntil([] { return managerProcesses().empty() && !trayManagerLockExists(); },
                     kEndMilliseconds) &&
           clean;
}

// Waits for `count` releases of `semaphore` within `milliseconds` in all; how many came.
int takeReleases(HANDLE semaphore, int count, DWORD milliseconds) {
    const ULONGLONG start = GetTickCount64();
    int taken = 0;
    while (taken < count) {
        const ULONGLONG spent = GetTickCount64() - start;
        const DWORD left = spent >= milliseconds ? 0 : static_cast<DWORD>(milliseconds - spent);
        if (WaitForSingleObject(semaphore, left) != WAIT_OBJECT_0) break;
        ++taken;
    }
    return taken;
}

// A group of player processes that load the DLL, wait for one start signal, register, and
// keep their plug-in objects until they are told to leave. The destructor ends the ones that
// did not leave in time.
class Players {
public:
    explicit Players(int count) : count(count) {
        const std::string tag = "corvane_race_" + std::to_string(GetCurrentProcessId()) + "_" +
                                std::to_string(++groups) + "_";
        const std::string names[] = {tag + "ready", tag + "start", tag + "registered",
                                     tag + "leave"};
        ready = CreateSemaphoreA(nullptr, 0, count, names[0].c_str());
        start = CreateEventA(nullptr, TRUE, FALSE, names[1].c_str());
        registered = CreateSemaphoreA(nullptr, 0, count, names[2].c_str());
        leave = CreateEventA(nullptr, TRUE, FALSE, names[3].c_str());
        const std::string program = besideThisProgram("manager_racing_player.exe");
        std::string line = "\"" + program + "\"";
        for (const std::string& name : names) line += " " + name;
        for (int i = 0; i < count; ++i) {
            std::string writable = line;
            STARTUPINFOA startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started{};
            if (!CreateProcessA(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &startup, &started)) {
                ADD_FAILURE() << "cannot start " << program << ": " << GetLastError();
                continue;
            }
            CloseHandle(started.hThread);
            processes.push_back(started.hProcess);
        }
    }
    ~Players() {
        leaveAll();
        for (const HANDLE handle : {ready, start, registered, leave}) {
            if (handle != nullptr) CloseHandle(handle);
        }
    }
    Players(const Players&) = delete;
    Players& operator=(const Players&) = delete;

    // True when every player has loaded the DLL and waits for the start.
    bool allReady() {
        return static_cast<int>(processes.size()) == count &&
               takeReleases(ready, count, kReadyMilliseconds) == count;
    }
    void go() { SetEvent(start); }
    // How many players have their plug-in object constructed, within the limit.
    int constructed() { return takeReleases(registered, count, kRegisteredMilliseconds); }

    // Tells them to leave and waits for them; true when all ended by themselves with status 0.
    // A player that does not end in time is ended.
    bool leaveAll() {
        SetEvent(leave);
        bool clean = true;
        for (const HANDLE process : processes) {
            DWORD status = 1;
            if (WaitForSingleObject(process, kEndMilliseconds) == WAIT_OBJECT_0) {
                GetExitCodeProcess(process, &status);
            } else {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, kEndMilliseconds);
            }
            if (status != 0) clean = false;
            CloseHandle(process);
        }
        processes.clear();
        return clean;
    }

private:
    static inline int groups = 0;
    const int count;
    HANDLE ready = nullptr, start = nullptr, registered = nullptr, leave = nullptr;
    std::vector<HANDLE> processes;
};

class ColdStart : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_REGISTRY();
        ASSERT_TRUE(block);
        // These tests hold the manager lock: nothing of another test runs; a manager left by an
        // earlier run that crashed is ended.
        ASSERT_TRUE(endAllManagers(block)) << "a manager was left over";
        block->managerWindow.store(0);
    }
    void TearDown() override { EXPECT_TRUE(endAllManagers(block)); }

    // After the players' objects are constructed: one manager process, serving, with `players`
    // slots named, and no box shown. Messages name the round.
    void expectOneManagerServing(int players, const MessageBoxWatcher& boxes, int round) {
        EXPECT_EQ(boxes.count(), 0) << "round " << round << ": " << boxes.text();
        EXPECT_EQ(namedSlots(*block), players) << "round " << round;
        EXPECT_TRUE(waitUntil([] { return managerProcesses().size() == 1; }, kEndMilliseconds))
            << "round " << round << ": " << managerProcesses().size() << " managers run";
        const HWND window = block.managerWindow();
        ASSERT_TRUE(window != nullptr && IsWindow(window)) << "round " << round;
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        const std::vector<DWORD> running = managerProcesses();
        EXPECT_EQ(running, std::vector<DWORD>{owner}) << "round " << round;
    }

    SharedBlock block;
};

// Eight players at the same moment, again and again from a cold start.
TEST_F(ColdStart, EightPlayersAtOnceMeetOneManagerAndNoBox) {
    constexpr int kRounds = 40;
    constexpr int kPlayers = 8;
    int clean = 0;
    for (int round = 1; round <= kRounds; ++round) {
        ASSERT_EQ(block.managerWindow(), nullptr);
        Players players(kPlayers);
        ASSERT_TRUE(players.allReady()) << "round " << round;
        {
            MessageBoxWatcher boxes;
            players.go();
            ASSERT_EQ(players.constructed(), kPlayers) << "round " << round;
            expectOneManagerServing(kPlayers, boxes, round);
        }
        EXPECT_TRUE(players.leaveAll()) << "round " << round;
        EXPECT_EQ(namedSlots(*block), 0) << "round " << round;
        ASSERT_TRUE(endAllManagers(block)) << "round " << round;
        if (HasFailure()) break;
        ++clean;
    }
    std::printf("%d of %d cold starts with %d players at once: one manager, %d slots, no box\n",
                clean, kRounds, kPlayers, kPlayers);
}

// The manager that is shutting down has taken its window back but still holds its lock (the
// test holds the lock in its place, for a second): the manager a new player starts ends at
// once on that lock. The player keeps waiting, and once the lock is free starts a manager
// again and registers with it.
TEST_F(ColdStart, PlayerWaitsOutAManagerThatIsEndingAndStartsANewOne) {
    const HANDLE lock = CreateMutexA(nullptr, TRUE, kTrayManagerLockName);
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    Players player(1);
    ASSERT_TRUE(player.allReady());
    MessageBoxWatcher boxes;
    player.go();
    const bool registeredEarly =
        waitUntil([&] { return namedSlots(*block) > 0 || boxes.count() > 0; }, 1000);
    ReleaseMutex(lock);
    CloseHandle(lock);
    EXPECT_FALSE(registeredEarly) << "no manager could serve while the lock was held";
    ASSERT_EQ(player.constructed(), 1);
    expectOneManagerServing(1, boxes, 1);
    EXPECT_TRUE(player.leaveAll());
}

// The real thing: a manager told to exit, and players started the moment it has withdrawn
// its window, while it ends.
TEST_F(ColdStart, PlayersStartedWhileTheManagerExitsEndWithANewManager) {
    constexpr int kRounds = 10;
    constexpr int kPlayers = 2;
    for (int round = 1; round <= kRounds; ++round) {
        TrayManagerProcess ending;
        ASSERT_TRUE(ending.start()) << "round " << round;
        Players players(kPlayers);
        ASSERT_TRUE(players.allReady()) << "round " << round;
        MessageBoxWatcher boxes;
        PostMessageA(ending.window(), WM_COMMAND, tray_manager::kExitCommand, 0);
        ASSERT_TRUE(waitUntil([&] { return block.managerWindow() == nullptr; }, kEndMilliseconds))
            << "round " << round;
        players.go();
        ASSERT_EQ(players.constructed(), kPlayers) << "round " << round;
        ASSERT_EQ(WaitForSingleObject(ending.processHandle(), kEndMilliseconds), WAIT_OBJECT_0)
            << "round " << round;
        expectOneManagerServing(kPlayers, boxes, round);
        EXPECT_TRUE(players.leaveAll()) << "round " << round;
        ASSERT_TRUE(endAllManagers(block)) << "round " << round;
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace corvane
