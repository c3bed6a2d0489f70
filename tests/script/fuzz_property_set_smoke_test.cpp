// Runs the fuzz target on a few inputs in the ordinary builds, so that it keeps compiling
// with every toolchain and its invariants hold on the edge cases and the seeds the fuzzer
// starts from (the panel's scripts and the files of fuzz_property_set_seeds/).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "resources/panel_scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int runTarget(const std::string& input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                  input.size());
}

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
    for (const auto& input : inputs) EXPECT_EQ(runTarget(input), 0);
}

TEST(FuzzPropertySetSmoke, EverySeedKeepsTheInvariants) {
    for (const char* script : {corvane::panel_scripts::kRoom, corvane::panel_scripts::kGain,
                               corvane::panel_scripts::kBypass}) {
        EXPECT_EQ(runTarget(script), 0) << script;
    }
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_PROPERTY_SET_SEEDS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string seed{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(runTarget(seed), 0) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 20) << "the seed folder " << CORVANE_PROPERTY_SET_SEEDS;
}

}  // namespace
