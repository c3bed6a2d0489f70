/*
 * Walks a loaded module's import table by name and swaps the matching entries for wrappers that
 * note the call and forward it. install() saves each old entry twice, in the real... pointer its
 * wrapper calls and in the hook's patches, from which remove() restores it. The pointers, the flag
 * and the counter are file-wide, so start() and stop() act for every hook at once. While counting
 * is off the wrappers still forward.
 */
#include "tools/validator/allocation_hook.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace corvane::validator {
namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> counted{0};

// Runs before the real call, so a request that fails is counted too. The add is atomic because the
// module may allocate on several threads.
void note() {
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(1);
}

// The originals, filled when the import is patched.
using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using AlignedMallocFn = void*(__cdecl*)(size_t, size_t);
using AlignedReallocFn = void*(__cdecl*)(void*, size_t, size_t);
using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);
using GlobalAllocFn = HGLOBAL(WINAPI*)(UINT, SIZE_T);
using LocalAllocFn = HLOCAL(WINAPI*)(UINT, SIZE_T);
using VirtualAllocFn = LPVOID(WINAPI*)(LPVOID, SIZE_T, DWORD, DWORD);

// A wrapper calls these without a null check, so each must be filled before its import entry is
// switched.
MallocFn realMalloc;
CallocFn realCalloc;
ReallocFn realRealloc;
AlignedMallocFn realAlignedMalloc;
AlignedReallocFn realAlignedRealloc;
HeapAllocFn realHeapAlloc;
HeapReAllocFn realHeapReAlloc;
GlobalAllocFn realGlobalAlloc;
LocalAllocFn realLocalAlloc;
VirtualAllocFn realVirtualAlloc;

// Each wrapper must keep the calling convention and parameters of the function it replaces,
// because the module calls it through the unchanged import entry.
void* __cdecl countedMalloc(size_t n) { note(); return realMalloc(n); }
void* __cdecl countedCalloc(size_t n, size_t m) { note(); return realCalloc(n, m); }
void* __cdecl countedRealloc(void* p, size_t n) { note(); return realRealloc(p, n); }
void* __cdecl countedAlignedMalloc(size_t n, size_t a) { note(); return realAlignedMalloc(n, a); }
void* __cdecl countedAlignedRealloc(void* p, size_t n, size_t a) { note(); return realAlignedRealloc(p, n, a); }
LPVOID WINAPI countedHeapAlloc(HANDLE h, DWORD f, SIZE_T n) { note(); return realHeapAlloc(h, f, n); }
LPVOID WINAPI countedHeapReAlloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n) { note(); return realHeapReAlloc(h, f, p, n); }
HGLOBAL WINAPI countedGlobalAlloc(UINT f, SIZE_T n) { note(); return realGlobalAlloc(f, n); }
HLOCAL WINAPI countedLocalAlloc(UINT f, SIZE_T n) { note(); return realLocalAlloc(f, n); }
LPVOID WINAPI countedVirtualAlloc(LPVOID p, SIZE_T n, DWORD t, DWORD f) { note(); return realVirtualAlloc(p, n, t, f); }

struct Counted {
    const char* name;
    void* wrapper;
    // Address of the matching real... variable, untyped so that one loop can fill them all.
    void** original;
};

// To count another function, add a wrapper, a real... pointer and a row here.
const Counted kCounted[] = {
    {"malloc", reinterpret_cast<void*>(&countedMalloc), reinterpret_cast<void**>(&realMalloc)},
    {"calloc", reinterpret_cast<void*>(&countedCalloc), reinterpret_cast<void**>(&realCalloc)},
    {"realloc", reinterpret_cast<void*>(&countedRealloc), reinterpret_cast<void**>(&realRealloc)},
    {"_aligned_malloc", reinterpret_cast<void*>(&countedAlignedMalloc), reinterpret_cast<void**>(&realAlignedMalloc)},
    {"_aligned_realloc", reinterpret_cast<void*>(&countedAlignedRealloc), reinterpret_cast<void**>(&realAlignedRealloc)},
    {"HeapAlloc", reinterpret_cast<void*>(&countedHeapAlloc), reinterpret_cast<void**>(&realHeapAlloc)},
    {"HeapReAlloc", reinterpret_cast<void*>(&countedHeapReAlloc), reinterpret_cast<void**>(&realHeapReAlloc)},
    {"GlobalAlloc", reinterpret_cast<void*>(&countedGlobalAlloc), reinterpret_cast<void**>(&realGlobalAlloc)},
    {"LocalAlloc", reinterpret_cast<void*>(&countedLocalAlloc), reinterpret_cast<void**>(&realLocalAlloc)},
    {"VirtualAlloc", reinterpret_cast<void*>(&countedVirtualAlloc), reinterpret_cast<void**>(&realVirtualAlloc)},
};

// An RVA is an offset from the load address, which is the HMODULE's value.
template <class T>
T* at(HMODULE module, DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(module) + rva);
}

// The loader may leave import entries read-only, so the page is opened for the write and then
// given its former protection back. The last call passes old again because VirtualProtect fails
// without a place for the previous value.
void writeEntry(void** entry, void* value) {
    DWORD old = 0;
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old);
    *entry = value;
    VirtualProtect(entry, sizeof *entry, old, &old);
}

}  // namespace

bool AllocationHook::install(HMODULE module) {
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    // The descriptor list ends with one whose Name is zero.
    for (auto* d = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); d->Name != 0; ++d) {
        auto* names = at<IMAGE_THUNK_DATA>(module, d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk);
        auto* entries = at<IMAGE_THUNK_DATA>(module, d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++entries) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData))->Name;
            for (const Counted& c : kCounted) {
                // Once all 32 patch slots are used, further matches keep their original entry.
                if (std::strcmp(name, c.name) != 0 || patched == static_cast<int>(std::size(patches))) continue;
                void** entry = reinterpret_cast<void**>(&entries->u1.Function);
                *c.original = *entry;
                patches[patched++] = {entry, *entry};
                writeEntry(entry, c.wrapper);
            }
        }
    }
    return patched > 0;
}

// The module must still be loaded, as the entries lie inside its image. With patched back at 0, a
// second call, such as the destructor's, does nothing.
void AllocationHook::remove() {
    for (int i = 0; i < patched; ++i) writeEntry(patches[i].entry, patches[i].original);
    patched = 0;
}

void AllocationHook::start() {
    // Zeroed before the flag goes up, so no call of the new run is wiped.
    counted.store(0);
    counting.store(true);
}

int64_t AllocationHook::stop() {
    counting.store(false);
    return counted.load();
}

}  // namespace corvane::validator
