#include "host/manager_link.h"

#include <cstring>

#include "host/current_user_access.h"

namespace corvane {

namespace {

constinit ManagerLink libraryLink;

// A mapping of that name made by someone else may be smaller than a ControlBlock; reading
// past its end would fault.
bool viewHoldsBlock(const void* view) noexcept {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(view, &region, sizeof region) != sizeof region) return false;
    return region.RegionSize >= sizeof(ControlBlock);
}

}  // namespace

ManagerLink& ManagerLink::library() noexcept { return libraryLink; }

int32_t ManagerLink::open(const char* mappingName) noexcept {
    if (block != nullptr) return 1;
    size = 0;
    if (mappingName == nullptr) return 0;

    // Given at creation, the list also covers the moments before applyTo; set through the
    // handle, it also replaces a looser list of a mapping someone else created.
    CurrentUserAccess access(kControlBlockRights);
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, access.attributes(), PAGE_READWRITE, 0,
                                 sizeof(ControlBlock), mappingName);
    if (mapping == nullptr) return 0;
    access.applyTo(mapping);

    size = sizeof(ControlBlock);
    const size_t length = strnlen(mappingName, kNameCapacity - 1);
    std::memcpy(name, mappingName, length);
    name[length] = '\0';

    void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
    if (view != nullptr && viewHoldsBlock(view)) {
        block = static_cast<ControlBlock*>(view);
        return 1;
    }
    if (view != nullptr) UnmapViewOfFile(view);
    CloseHandle(mapping);
    mapping = nullptr;
    return 0;
}

void ManagerLink::close() noexcept {
    if (block != nullptr) {
        UnmapViewOfFile(block);
        block = nullptr;
    }
    if (mapping != nullptr) {
        CloseHandle(mapping);
        mapping = nullptr;
    }
    size = 0;
}

}  // namespace corvane
