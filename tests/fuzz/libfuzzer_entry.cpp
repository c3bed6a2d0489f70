// The libFuzzer entry of one fuzz program; CORVANE_FUZZ_TARGET names its target function
// (tests/fuzz/CMakeLists.txt builds one program per target).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzz::CORVANE_FUZZ_TARGET(data, size);
}
