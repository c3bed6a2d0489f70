// The plug-in DLL loads into a Windows process (here under Wine) and unloads again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The build puts the DLL into the folder of the test programs.
std::string dllBesideThisProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder + "corvane_headphones.dll";
}

TEST(Win32Smoke, DllLoadsAndUnloads) {
  HMODULE dll = LoadLibraryA(dllBesideThisProgram().c_str());
  ASSERT_NE(dll, nullptr) << "LoadLibrary failed with error " << GetLastError();
  EXPECT_EQ(GetProcAddress(dll, "no_such_export"), nullptr);
  EXPECT_TRUE(FreeLibrary(dll));
}

}  // namespace
