#pragma once
// Lane operations on one frame at a time: the scalar blocked path, and the frames left over
// at the end of a run on the vector paths. Same interface as the vector lane types.

#include <cstdint>

#include "engine/fixed_point.h"

namespace corvane::blocked {

struct ScalarLanes {
    using V = int32_t;
    static constexpr int kLanes = 1;
    static V load(const int32_t* p) { return *p; }
    static void store(int32_t* p, V v) { *p = v; }
    static V add(V a, V b) { return fixed::wrapAdd(a, b); }
    template <int n>
    static V mul(V signal, int32_t coefficient) { return fixed::mulShift<n>(signal, coefficient); }
};

}  // namespace corvane::blocked
