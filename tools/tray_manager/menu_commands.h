#pragma once
// WM_COMMAND codes of the tray manager's own menu, besides the plug-ins' slot commands
// (host/control_block.h). Anyone may post them to managerWindow: the tests do, and so does
// `veduvuvu --exit`.

#include <cstdint>

namespace corvane::tray_manager {

inline constexpr uint32_t kOpenPageFirstCommand = 1000;  // + slot: open that slot's page
inline constexpr uint32_t kExitCommand = 2000;           // leave the control block and end

}  // namespace corvane::tray_manager
