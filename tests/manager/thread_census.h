#pragma once
// The threads of this process, to find the page thread a plug-in object starts (the one that
// is new after its construction) and to see it end.

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <set>
#include <vector>

namespace corvane::test {

inline std::set<DWORD> threadsOfThisProcess() {
    std::set<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

// Threads that are in `after` but not in `before`.
inline std::vector<DWORD> newThreads(const std::set<DWORD>& before, const std::set<DWORD>& after) {
    std::vector<DWORD> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    return added;
}

}  // namespace corvane::test
