#pragma once
// Include in every Windows test program that makes jetAudio plug-in objects: the program then
// starts the real tray manager (veduvuvu.exe beside it) before its first test and ends it
// through its Exit command after the last one. The objects register with that manager instead
// of starting one that would outlive the program, and never wait for one or show the
// "Cannot connect" message box. The ctest entries of such programs share the resource lock
// corvane_tray_manager, since the manager and its control block are one per Wine session.

#include <gtest/gtest.h>

#include "tools/common/tray_manager_process.h"

namespace corvane::test {

class TrayManagerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(manager.start()) << "veduvuvu.exe did not start"; }
    void TearDown() override { EXPECT_TRUE(manager.stop()) << "the manager did not exit"; }

    static TrayManagerProcess& process() { return manager; }

private:
    static inline TrayManagerProcess manager;
};

inline ::testing::Environment* const kTrayManagerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TrayManagerEnvironment);

}  // namespace corvane::test
