// The tray manager: its slot accounting and menu linked in, and veduvuvu.exe itself run as
// the plug-ins meet it (control block, slot commands, page requests, Exit, a second start).

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/manager/manager_test_support.h"
#include "tools/common/beside_this_program.h"
#include "tools/common/tray_manager_process.h"
#include "tools/tray_manager/menu_commands.h"
#include "tools/tray_manager/slot_registry.h"
#include "tools/tray_manager/tray_window.h"

namespace corvane {
namespace {

using tray_manager::RegisteredSlot;
using tray_manager::SlotRegistry;

void setName(ControlBlock& block, int slot, const char* name) {
    std::strcpy(block.slots[slot].name, name);
}

TEST(SlotRegistry, HandsOutFreeSlotsAndTakesBackOnlyEmptiedNamedOnes) {
    ControlBlock block{};
    SlotRegistry slots(block);
    EXPECT_EQ(slots.allocate(), 0);
    EXPECT_EQ(slots.allocate(), 1);
    setName(block, 0, "zero");
    slots.namesChanged();
    // Slot 1 is allocated but not named yet: a release (of slot 0) must leave it taken.
    block.slots[0].name[0] = '\0';
    slots.released();
    EXPECT_EQ(slots.allocate(), 0);
    EXPECT_EQ(slots.allocate(), 2);
    setName(block, 1, "one");
    setName(block, 2, "two & more");
    slots.namesChanged();
    const std::vector<RegisteredSlot> listed = slots.registered();
    ASSERT_EQ(listed.size(), 2u);  // slot 0 is allocated again but has no name yet
    EXPECT_EQ(listed[0].slot, 1);
    EXPECT_EQ(listed[0].name, "one");
    EXPECT_EQ(listed[1].name, "two & more");
}

TEST(SlotRegistry, FullAdoptsEarlierNamesAndReadsNoFurtherThanASlot) {
    ControlBlock block{};
    setName(block, 5, "registered with an earlier manager");
    // An unterminated name fills its slot and stops there.
    std::memset(block.slots[127].name, 'x', ControlBlock::kNameCapacity);
    SlotRegistry slots(block);
    const std::vector<RegisteredSlot> listed = slots.registered();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].slot, 5);
    EXPECT_EQ(listed[1].name, std::string(ControlBlock::kNameCapacity, 'x'));
    int handedOut = 0;
    while (slots.allocate() >= 0) ++handedOut;
    EXPECT_EQ(handedOut, ControlBlock::kSlotCount - 2);
    EXPECT_EQ(slots.allocate(), -1);
}

std::string itemText(HMENU menu, int position) {
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST(TrayMenu, ListsTheRegisteredNamesThenExit) {
    HMENU menu = tray_manager::buildSlotMenu({{3, "A & B (JetAudio)"}, {7, "Other"}});
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(itemText(menu, 0), "A && B (JetAudio)");  // shown with its '&'
    EXPECT_EQ(GetMenuItemID(menu, 0), tray_manager::kOpenPageFirstCommand + 3);
    EXPECT_EQ(GetMenuItemID(menu, 1), tray_manager::kOpenPageFirstCommand + 7);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
    EXPECT_EQ(itemText(menu, 3), "Exit");
    EXPECT_EQ(GetMenuItemID(menu, 3), tray_manager::kExitCommand);
    DestroyMenu(menu);

    menu = tray_manager::buildSlotMenu({});
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_NE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    DestroyMenu(menu);
}

// Runs veduvuvu.exe with `arguments` to its end; its exit code, or -1 when it did not end
// within `milliseconds`.
int runManager(const std::string& arguments, DWORD milliseconds, ULONGLONG* took = nullptr) {
    const std::string program = besideThisProgram(kTrayManagerProgram);
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const ULONGLONG start = GetTickCount64();
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
        return -1;
    }
    CloseHandle(started.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(started.hProcess, milliseconds) == WAIT_OBJECT_0) {
        GetExitCodeProcess(started.hProcess, &code);
    } else {
        TerminateProcess(started.hProcess, 1);
        WaitForSingleObject(started.hProcess, milliseconds);
        code = static_cast<DWORD>(-1);
    }
    if (took != nullptr) *took = GetTickCount64() - start;
    CloseHandle(started.hProcess);
    return static_cast<int>(code);
}

TEST(TrayManagerProgram, DocumentsItsArgumentsAndRefusesOthers) {
    EXPECT_EQ(runManager("--help", 10000), 0);
    EXPECT_EQ(runManager("--no-such-option", 10000), 2);
    EXPECT_EQ(runManager("--exit", 10000), 0);  // none running: nothing to end
}

LRESULT sendCommand(HWND window, WPARAM code, LPARAM argument = 0) {
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutA(window, WM_COMMAND, code, argument, SMTO_ABORTIFHUNG, 5000,
                                  &answer),
              0);
    return static_cast<LRESULT>(answer);
}

TEST(TrayManagerProgram, ServesTheSlotsAndPageRequestsUntilExit) {
    test::SharedBlock block;
    ASSERT_TRUE(block);
    TrayManagerProcess manager;
    ASSERT_TRUE(manager.start());
    const HWND window = manager.window();
    ASSERT_EQ(block.managerWindow(), window);
    block->pageRequest.store(-1);

    // A second start finds it and ends at once, leaving it published.
    ULONGLONG took = 0;
    EXPECT_EQ(runManager("", 10000, &took), 0);
    EXPECT_TRUE(manager.running());
    EXPECT_EQ(block.managerWindow(), window);
    std::printf("second start ended after %llu ms\n", took);

    const LRESULT first = sendCommand(window, CMD_ALLOCATE_SLOT);
    const LRESULT second = sendCommand(window, CMD_ALLOCATE_SLOT);
    ASSERT_GE(first, 0);
    ASSERT_LT(second, ControlBlock::kSlotCount);
    EXPECT_NE(first, second);
    setName(*block, static_cast<int>(first), "first (JetAudio)");
    setName(*block, static_cast<int>(second), "second (JetAudio)");
    sendCommand(window, CMD_SLOTS_CHANGED);

    // The menu's item for a slot asks for that slot's page.
    PostMessageA(window, WM_COMMAND, tray_manager::kOpenPageFirstCommand + second, 0);
    EXPECT_TRUE(test::waitUntil([&] { return block->pageRequest.load() == second; }, 5000));
    block->pageRequest.store(-1);

    // Released by its emptied name: the next allocation may have it again, the other not.
    block->slots[first].name[0] = '\0';
    sendCommand(window, CMD_RELEASE_SLOT, reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(sendCommand(window, CMD_ALLOCATE_SLOT), first);
    block->slots[second].name[0] = '\0';
    sendCommand(window, CMD_RELEASE_SLOT, reinterpret_cast<LPARAM>(window));

    // Exit takes the window out of the block before the program ends.
    PostMessageA(window, WM_COMMAND, tray_manager::kExitCommand, 0);
    EXPECT_EQ(WaitForSingleObject(manager.processHandle(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(block->managerWindow.load(), 0u);
    EXPECT_TRUE(manager.stop());
}

TEST(TrayManagerProgram, ExitOptionEndsTheRunningManager) {
    test::SharedBlock block;
    TrayManagerProcess manager;
    ASSERT_TRUE(manager.start());
    EXPECT_EQ(runManager("--exit", 15000), 0);
    EXPECT_FALSE(manager.running());
    EXPECT_EQ(block->managerWindow.load(), 0u);
}

}  // namespace
}  // namespace corvane
