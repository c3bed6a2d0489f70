// Our import slot for GetTickCount64 (host/tick_count_import.cpp), linked into this program as
// into the shipped files: a call of GetTickCount64 goes through it, finds the system's own
// function where there is one (Wine has it, as Vista and later do), and answers what that
// function answers.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(TickCountImport, CallsResolveToTheSystemsFunction) {
    using TickCount64 = ULONGLONG(WINAPI*)();
    const auto system = reinterpret_cast<TickCount64>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 3; ++i) {  // the first call resolves the slot, the others use it
        const ULONGLONG before = system();
        const ULONGLONG ours = GetTickCount64();
        const ULONGLONG after = system();
        EXPECT_LE(before, ours);
        EXPECT_LE(ours, after);
        Sleep(20);
    }
    // The 32-bit count is the 64-bit one's low half (within the time between the two calls).
    EXPECT_LT(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(GetTickCount64())), 1000u);
}

}  // namespace
