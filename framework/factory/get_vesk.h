#pragma once
// The library's VESK entry, exported from the DLL as "get_vesk" (C linkage, C calling
// convention: the caller removes the argument).

#include <cstdint>

#include "framework/plugin_factory.h"

// The C calling convention, spelled out where there is a choice (32-bit x86).
#if defined(__i386__)
#define CORVANE_CDECL __attribute__((cdecl))
#else
#define CORVANE_CDECL
#endif

extern "C" {

// Request 0: a new PluginFactory on the heap, owned by the caller, who releases it with
// destroy(1); null when memory runs out. Any other request: null, nothing created.
corvane::PluginFactory* CORVANE_CDECL get_vesk(int32_t request) noexcept;
}
