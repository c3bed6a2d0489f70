// Runs every fuzz target on its seeds in the ordinary builds, so that the targets keep
// building with every toolchain and their invariants hold where the fuzzers start.
#include <gtest/gtest.h>

#include <string>

#include "tests/fuzz/fuzz_targets.h"

namespace corvane::fuzz {
namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

void runSeeds(Target target, const std::vector<Bytes>& seeds) {
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(i));
        EXPECT_EQ(target(seeds[i].data(), seeds[i].size()), 0);
    }
}

TEST(FuzzTargetsSmoke, PackedPresetSeeds) { runSeeds(fuzzPackedPreset, packedPresetSeeds()); }

TEST(FuzzTargetsSmoke, EffectRecordsSeeds) { runSeeds(fuzzEffectRecords, effectRecordsSeeds()); }

TEST(FuzzTargetsSmoke, RenderOptionsSeeds) { runSeeds(fuzzRenderOptions, renderOptionsSeeds()); }

}  // namespace
}  // namespace corvane::fuzz
