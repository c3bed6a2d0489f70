// tray_icon: writes the tray manager's icon (16, 32 and 48 pixels) as an .ico file.
// Runs on the build machine during the Windows build; tools/tray_manager/veduvuvu.rc takes
// the file in as icon 1.
#include <cstdio>
#include <vector>

#include "tools/tray_manager/icon/ico_file.h"
#include "tools/tray_manager/icon/icon_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    using namespace corvane::tray_icon;
    const std::vector<uint8_t> file =
        icoFile({drawHeadphones(16), drawHeadphones(32), drawHeadphones(48)});
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
