#pragma once
// Waiting for a child process with a limit (POSIX): the tests that run programs (the render
// tool, shells, the LV2 tools) never wait for one without end, and leave nothing it started
// behind. The child is expected to lead a process group of its own (setpgid, or
// POSIX_SPAWN_SETPGROUP), so that what it started in the background ends with it.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace corvane::test {

struct ChildEnd {
    int status = 0;       // as waitpid gives it
    bool inTime = false;  // false: still running at the limit, and killed
};

// Waits at most `limit` for `child`; one still running then is killed. Either way whatever is
// left of its process group is killed, then the child is reaped.
inline ChildEnd endChildWithin(pid_t child, std::chrono::milliseconds limit) {
    ChildEnd end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Looked at without reaping: until it is reaped, the ended child keeps its number, so the
    // group kill below cannot reach a process that took the number over.
    for (;;) {
        siginfo_t info{};
        const int looked = ::waitid(P_PID, static_cast<id_t>(child), &info,
                                    WEXITED | WNOHANG | WNOWAIT);
        if ((looked == 0 && info.si_pid == child) || (looked < 0 && errno != EINTR)) {
            end.inTime = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-child, SIGKILL);
    if (!end.inTime) ::kill(child, SIGKILL);  // in case it left its group
    while (::waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

}  // namespace corvane::test
