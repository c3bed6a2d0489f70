#pragma once
// The module (DLL or program) this code is linked into, for loading its own resources: the
// dialog templates and the bitmap live in the same image as the code that uses them.

#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // provided by the linker for every image

namespace corvane {

inline HINSTANCE thisModule() noexcept { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace corvane
