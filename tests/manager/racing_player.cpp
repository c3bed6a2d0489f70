// One player process of the cold-start tests (player_race_test.cpp): it loads the plug-in DLL
// beside it (where veduvuvu.exe is too), says it is ready, and on the start signal creates the
// plug-in object, which starts the tray manager and registers with it. It keeps the object
// until it is told to leave, then destroys it and ends.
//
//   manager_racing_player <ready semaphore> <start event> <registered semaphore> <leave event>
//
// Every wait has a limit, so a player whose test has gone away ends by itself.
// Exit status: 0 done, 2 wrong usage, 3 the DLL did not load, 4 no start signal, 5 the
// plug-in was not created, 6 no leave signal (the object was destroyed all the same).

#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/common/beside_this_program.h"
#include "tools/jetaudio_host/jetaudio_client.h"

namespace {

constexpr DWORD kSignalMilliseconds = 60000;

HANDLE openNamed(const char* name, bool semaphore) {
    return semaphore ? OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, name)
                     : OpenEventA(SYNCHRONIZE, FALSE, name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: manager_racing_player <ready> <start> <registered> <leave>\n", stderr);
        return 2;
    }
    const HANDLE ready = openNamed(argv[1], true);
    const HANDLE start = openNamed(argv[2], false);
    const HANDLE registered = openNamed(argv[3], true);
    const HANDLE leave = openNamed(argv[4], false);
    if (!ready || !start || !registered || !leave) return 2;

    corvane::jetaudio_host::JetAudioClient client;
    std::string error;
    if (!client.load(corvane::besideThisProgram(corvane::kPluginDllName), &error)) {
        std::fprintf(stderr, "manager_racing_player: %s\n", error.c_str());
        return 3;
    }
    ReleaseSemaphore(ready, 1, nullptr);
    if (WaitForSingleObject(start, kSignalMilliseconds) != WAIT_OBJECT_0) return 4;
    if (!client.create(0)) return 5;
    ReleaseSemaphore(registered, 1, nullptr);
    const bool told = WaitForSingleObject(leave, kSignalMilliseconds) == WAIT_OBJECT_0;
    client.destroy();
    return told ? 0 : 6;
}
