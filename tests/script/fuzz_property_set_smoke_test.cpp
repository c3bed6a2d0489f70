// Runs the fuzz target on a few inputs in the ordinary builds, so that it keeps compiling
// with every toolchain and its invariants hold on the edge cases the fuzzer starts from.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzPropertySetSmoke, EdgeInputsKeepTheInvariants) {
    const std::string inputs[] = {
        "",
        "/*$%$c*/title 'Virtual Room';snap=0.3;darkColor=0x0395C8;",
        std::string("title 'a\0b';", 12),
        "title 'x",
        "max\\",
        "'\\'\\'\\'",
        "~",
        "-.e+e-",
        "0x-",
        "/* open",
        "# end",
        std::string(5000, '{') + std::string(5000, '\''),
    };
    for (const auto& input : inputs) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                         input.size()),
                  0);
    }
}

}  // namespace
