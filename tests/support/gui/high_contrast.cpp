#include "tests/support/gui/high_contrast.h"

#include <cstring>

namespace corvane::gui_test {

namespace {

using SystemParametersInfoFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);

BOOL WINAPI highContrastOn(UINT action, UINT parameter, PVOID data, UINT flags) {
    if (action == SPI_GETHIGHCONTRAST && data != nullptr) {
        auto* setting = static_cast<HIGHCONTRASTA*>(data);
        setting->dwFlags = HCF_HIGHCONTRASTON | HCF_AVAILABLE;
        setting->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    // The real function by its address, not through an import that may be this stand-in.
    static const auto real = reinterpret_cast<SystemParametersInfoFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "SystemParametersInfoA")));
    return real ? real(action, parameter, data, flags) : FALSE;
}

// The module's import address slot of user32's SystemParametersInfoA, or null.
void** importSlot(HMODULE module) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "user32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "SystemParametersInfoA") == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

void writeSlot(void** slot, void* value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

std::uint32_t systemColour(int index) {
    const DWORD c = GetSysColor(index);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

HighContrastForModule::HighContrastForModule(HMODULE module) {
    if (module == nullptr) return;
    slot_ = importSlot(module);
    if (slot_ == nullptr) return;
    original_ = *slot_;
    writeSlot(slot_, reinterpret_cast<void*>(&highContrastOn));
}

HighContrastForModule::~HighContrastForModule() {
    if (slot_) writeSlot(slot_, original_);
}

}  // namespace corvane::gui_test
