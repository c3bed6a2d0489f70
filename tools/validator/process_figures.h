#pragma once
// What this process holds, counted in ways that work under Wine too (Wine 8 answers 0 to
// GetProcessHandleCount, PrivateUsage and GetGuiResources): kernel handles by probing, GDI
// objects by walking the GDI table, memory as the pagefile-backed bytes.
#include <windows.h>

#include <cstdint>

namespace corvane::validator {

struct ProcessFigures {
    int handles = 0;
    int gdiObjects = 0;
    int userObjects = 0;
    DWORD guiResourcesGdi = 0;  // GetGuiResources, for systems that answer it
    DWORD guiResourcesUser = 0;
    int64_t pagefileBytes = 0;
};

ProcessFigures takeProcessFigures();

}  // namespace corvane::validator
