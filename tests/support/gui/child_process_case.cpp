/*
 * Tells parent and child apart by an environment variable, and learns through a named event
 * whether the child reached the case. The parent creates the event, sets both variables, and
 * starts its own executable with a filter for the current case. The child arrives at the same
 * call, finds its case name in the variable, sets the event and goes on to the body. Meanwhile the
 * parent pumps messages, then turns a timeout, a bad exit code or an unset event into a failure.
 */
#include "tests/support/gui/child_process_case.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/gui/message_pump.h"

namespace corvane::gui_test {

namespace {

// Set in the child's environment: the full name of the case it is to run, and the event it
// sets once it runs it (so that a filter that selects nothing is no pass).
constexpr const char* kCaseVariable = "CORVANE_CHILD_CASE";
constexpr const char* kStartedVariable = "CORVANE_CHILD_CASE_STARTED";

std::string currentCase() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Empty when the variable is unset or does not fit: for a value of 600 characters the call returns
// 601, the size it needs, which is not below 512.
std::string variable(const char* name) {
    char value[512] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

}  // namespace

bool ranInChildProcess(std::chrono::milliseconds limit) {
    const std::string name = currentCase();
    if (variable(kCaseVariable) == name) {
        if (const HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE,
                                              variable(kStartedVariable).c_str())) {
            SetEvent(started);
            CloseHandle(started);
        }
        return false;
    }

    const std::string startedName = "corvane_child_case_" + std::to_string(GetCurrentProcessId());
    // Has to exist before the child starts, or OpenEventA finds nothing. It is a manual-reset
    // event, and this handle keeps it alive after the child has closed its own.
    const HANDLE started = CreateEventA(nullptr, TRUE, FALSE, startedName.c_str());
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string line = std::string("\"") + program + "\" --gtest_filter=" + name;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // the child's report goes where this program's goes
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    SetEnvironmentVariableA(kCaseVariable, name.c_str());
    SetEnvironmentVariableA(kStartedVariable, startedName.c_str());
    std::fflush(stdout);
    const BOOL created = CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child);
    // The child has its copy of the environment by now. Left set, the variable would make a
    // repeated run of this case in the parent take itself for the child.
    SetEnvironmentVariableA(kCaseVariable, nullptr);
    SetEnvironmentVariableA(kStartedVariable, nullptr);
    if (!created) {
        ADD_FAILURE() << "cannot run " << name << " in a child process: " << GetLastError();
        if (started != nullptr) CloseHandle(started);
        // True even though nothing ran, so that the caller does not run a case that may hang in
        // this process.
        return true;
    }
    CloseHandle(child.hThread);
    const DWORD milliseconds = static_cast<DWORD>(limit.count());
    // Pumping meanwhile: the fixture's windows in this process answer what the child's
    // windows send them.
    const bool ended = pumpUntil(
        [&] { return WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0; }, limit);
    if (!ended) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess only starts the ending, so this waits for the process to be gone.
        WaitForSingleObject(child.hProcess, milliseconds);
        ADD_FAILURE() << name << " did not end within " << milliseconds
                      << " ms in its child process, which was ended (a thread of it hung)";
    } else {
        // Starts as a failure, in case the exit code cannot be read.
        DWORD status = 1;
        GetExitCodeProcess(child.hProcess, &status);
        EXPECT_EQ(status, 0u) << name << " failed in its child process (its report is above)";
        EXPECT_EQ(WaitForSingleObject(started, 0), WAIT_OBJECT_0)
            << "the child process did not run " << name;
    }
    CloseHandle(child.hProcess);
    if (started != nullptr) CloseHandle(started);
    return true;
}

}  // namespace corvane::gui_test
