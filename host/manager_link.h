#pragma once
// ManagerLink: a handle on the shared ControlBlock. The library has exactly one with static
// lifetime (ManagerLink::library()), empty when the library is loaded, opened by each jetAudio
// plug-in object as it is constructed and closed when the library is unloaded: the mapping
// object itself lives on while any process (a player or the tray manager) holds it, so slot
// names and the manager's window survive one library instance. The tray manager keeps a
// ManagerLink of its own.

#include <windows.h>

#include <cstdint>

#include "host/control_block.h"

namespace corvane {

class ManagerLink {
public:
    static constexpr size_t kNameCapacity = 260;  // at most 259 characters and a zero

    // The library's link, shared by every plug-in object of this process.
    static ManagerLink& library() noexcept;

    constexpr ManagerLink() = default;
    ~ManagerLink() { close(); }
    ManagerLink(const ManagerLink&) = delete;
    ManagerLink& operator=(const ManagerLink&) = delete;

    // Creates or opens the named 16396-byte mapping, admits only the current user to it
    // (whoever created it) and maps it whole. Answers 1 when view() is usable, else 0. While
    // the link is open, a second call answers 1 and keeps the mapping it has.
    int32_t open(const char* mappingName) noexcept;
    // Unmaps the view and closes the mapping's handle.
    void close() noexcept;

    ControlBlock* view() const noexcept { return block; }
    HANDLE mappingHandle() const noexcept { return mapping; }
    int32_t mappedSize() const noexcept { return size; }
    const char* mappingName() const noexcept { return name; }

private:
    HANDLE mapping = nullptr;
    char name[kNameCapacity] = {};
    int32_t size = 0;
    ControlBlock* block = nullptr;
};

// The rights the current user gets on the mapping.
inline constexpr DWORD kControlBlockRights = SECTION_ALL_ACCESS;

}  // namespace corvane
