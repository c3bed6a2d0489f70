#pragma once
// The .ico file format: a directory of images, each a 32-bit BGRA device-independent bitmap
// (stored bottom-up, twice its height) followed by its 1-bit transparency mask. Windows XP
// and later draw the alpha channel; the mask serves older painters.
#include <cstdint>
#include <vector>

#include "tools/tray_manager/icon/icon_art.h"

namespace corvane::tray_icon {

std::vector<uint8_t> icoFile(const std::vector<Picture>& images);

}  // namespace corvane::tray_icon
