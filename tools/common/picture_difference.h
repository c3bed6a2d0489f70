#pragma once
// How far a picture drawn now is from one kept in the repository. Two drawings of the same
// code on machines whose fonts render a little differently (another FreeType, other hinting)
// differ a little in every pixel of the text's anti-aliased edges and fully in a few of them;
// a change of the code's drawing (a colour, an edge, a moved or resized control) changes
// whole lines, areas or the size. So sizes must match exactly, and a pixel counts as
// different only when one of its channels is more than `channelTolerance` away; the pictures
// match while at most `differingShare` of the pixels are different. The share is small: a
// control's edge moved by two pixels (some 80 pixels in the panel) is already past it.
//
// Portable: its tests run natively.

#include <cstdint>
#include <string>

#include "tools/common/rgb_picture.h"

namespace corvane {

struct PictureTolerance {
    int channelTolerance = 16;      // of 255, on the worst of red, green and blue
    double differingShare = 0.001;  // of all pixels: about 100 of the panel's 96624
};

struct PictureDifference {
    bool sameSize = false;
    long long differing = 0;  // pixels beyond the channel tolerance
    long long total = 0;
    int worstChannel = 0;  // the largest channel difference seen
    // The box of the differing pixels (empty when none differ).
    int left = 0, top = 0, right = 0, bottom = 0;

    bool within(const PictureTolerance& tolerance) const {
        return sameSize && static_cast<double>(differing) <=
                               tolerance.differingShare * static_cast<double>(total);
    }
    // One line for a person: the sizes, or how many pixels differ and where.
    std::string describe(const RgbPicture& expected, const RgbPicture& actual) const;
};

PictureDifference comparePictures(const RgbPicture& expected, const RgbPicture& actual,
                                  const PictureTolerance& tolerance = {});

// For a person to see where two pictures of one size differ: `actual` faded to a third of
// its brightness, with every pixel beyond the channel tolerance in pure red. Empty when the
// sizes differ.
RgbPicture differenceMap(const RgbPicture& expected, const RgbPicture& actual,
                         const PictureTolerance& tolerance = {});

}  // namespace corvane
