#include "widgets/colour.h"

namespace corvane {
namespace {

int mixChannel(Colour a, Colour b, int shift, float t) {
    const int from = (a >> shift) & 0xFF;
    const int to = (b >> shift) & 0xFF;
    // In double: the single-precision t (0.1f is a little above 0.1) then decides the
    // truncation exactly, e.g. 150 + 0.1f * -150 = 134.99999977... -> 134. The cast truncates
    // toward zero.
    return static_cast<int>(from + static_cast<double>(t) * (to - from));
}

}  // namespace

Colour blend(Colour a, Colour b, float t) {
    return (mixChannel(a, b, 16, t) << 16) + (mixChannel(a, b, 8, t) << 8) + mixChannel(a, b, 0, t);
}

}  // namespace corvane
