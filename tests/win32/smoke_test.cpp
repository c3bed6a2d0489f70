// The plug-in DLL loads into a Windows process (here under Wine) and unloads again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tools/common/beside_this_program.h"

namespace {

TEST(Win32Smoke, DllLoadsAndUnloads) {
  HMODULE dll = LoadLibraryA(corvane::besideThisProgram(corvane::kPluginDllName).c_str());
  ASSERT_NE(dll, nullptr) << "LoadLibrary failed with error " << GetLastError();
  EXPECT_EQ(GetProcAddress(dll, "no_such_export"), nullptr);
  EXPECT_TRUE(FreeLibrary(dll));
}

}  // namespace
