// picture_check: whether a picture kept in the repository still shows what the code draws.
//
//   picture_check <committed.png> <drawn.png> [--difference <map.png>]
//
// Exit status 0 when the two match within the tolerance that font rendering needs
// (tools/common/picture_difference.h), 1 when they do not (with what differs and how to
// refresh the committed picture; with --difference, where: the drawn picture faded, the
// differing pixels red), 2 on wrong usage or a file that cannot be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/picture_difference.h"
#include "tools/common/png_reader.h"
#include "tools/common/png_writer.h"

namespace {

bool read(const char* path, corvane::RgbPicture& picture) {
    std::string error;
    if (corvane::png::readRgbFile(path, picture, error)) return true;
    std::fprintf(stderr, "picture_check: %s: %s\n", path, error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    const bool withMap = argc == 5 && std::strcmp(argv[3], "--difference") == 0;
    if (help || (argc != 3 && !withMap)) {
        std::fprintf(help ? stdout : stderr,
                     "usage: picture_check <committed.png> <drawn.png> [--difference <map.png>]\n"
                     "Compares a committed picture with one the code has just drawn: the sizes\n"
                     "exactly, the pixels with the tolerance that font rendering needs. When they\n"
                     "differ, --difference writes where: the drawn picture faded, the differing\n"
                     "pixels red.\n");
        return help ? 0 : 2;
    }
    corvane::RgbPicture committed, drawn;
    if (!read(argv[2], drawn)) return 2;
    if (!read(argv[1], committed)) {
        std::fprintf(stderr, "picture_check: a new picture is drawn into docs/ by `bash "
                             "scripts/pictures.sh`; commit it.\n");
        return 2;
    }

    const corvane::PictureTolerance tolerance;
    const corvane::PictureDifference difference =
        corvane::comparePictures(committed, drawn, tolerance);
    const std::string what = difference.describe(committed, drawn);
    if (difference.within(tolerance)) {
        std::printf("picture_check: %s matches what the code draws: %s\n", argv[1], what.c_str());
        return 0;
    }
    if (withMap) {
        const corvane::RgbPicture map = corvane::differenceMap(committed, drawn, tolerance);
        if (!map.pixels.empty() && corvane::png::writeRgbFile(argv[4], map)) {
            std::printf("picture_check: where they differ (in red): %s\n", argv[4]);
        }
    }
    std::printf("picture_check: %s no longer shows what the code draws (%s): %s\n"
                "(allowed: %.2f%% of the pixels beyond a channel difference of %d)\n"
                "If the change is meant, run `bash scripts/pictures.sh` and commit the "
                "pictures in docs/.\n",
                argv[1], argv[2], what.c_str(), 100.0 * tolerance.differingShare,
                tolerance.channelTolerance);
    return 1;
}
