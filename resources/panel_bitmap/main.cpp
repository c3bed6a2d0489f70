// Draws the editor panel's background and writes it as the .bmp that the resource script
// compiles into the DLL (bitmap 205).
//
//     panel_bitmap OUTPUT.bmp
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "resources/panel_bitmap/indexed_image.h"
#include "resources/panel_bitmap/panel_art.h"

// Draws the panel picture, encodes it in memory and writes it to the one path given, returning 0
// on success or for help, 1 on a file error and 2 on a wrong argument count.
int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: %s OUTPUT.bmp\n"
                     "Draws the Corvane Headphones editor panel's background (396 x 244, "
                     "256 colours) into OUTPUT.bmp.\n",
                     argc > 0 ? argv[0] : "panel_bitmap");
        return argc == 2 ? 0 : 2;
    }
    using namespace corvane::panel_bitmap;
    const auto bytes = encodeBmp(drawPanelBackground());
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "panel_bitmap: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so that it runs even after a short write; it flushes buffered data, so
    // its failure counts too.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "panel_bitmap: writing %s failed\n", argv[1]);
        // Leaves no truncated bitmap behind.
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
